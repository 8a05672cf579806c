# The program's icon as PNGs, rendered at build time from its one source,
# packaging/icon/tallyforge.svg, with rsvg-convert (Debian's librsvg2-bin).
#
#   render_icon_pngs(<output folder> <result variable>)
#
# writes <output folder>/<size>x<size>/apps/<desktop id>.png for each size of
# TALLYFORGE_ICON_SIZES, the hicolor theme's layout, and sets <result variable> to the
# list of those files; a target that DEPENDS on them has them made.
set(TALLYFORGE_ICON_SVG ${CMAKE_SOURCE_DIR}/packaging/icon/tallyforge.svg)
set(TALLYFORGE_ICON_SIZES 16 32 48 64 128 256)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

function(render_icon_pngs output_dir result_var)
  set(pngs "")
  foreach(size IN LISTS TALLYFORGE_ICON_SIZES)
    set(folder ${output_dir}/${size}x${size}/apps)
    set(png ${folder}/${TALLYFORGE_DESKTOP_ID}.png)
    add_custom_command(
      OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${TALLYFORGE_ICON_SVG}
      DEPENDS ${TALLYFORGE_ICON_SVG}
      COMMENT "Rendering the ${size}x${size} icon")
    list(APPEND pngs ${png})
  endforeach()
  set(${result_var} ${pngs} PARENT_SCOPE)
endfunction()
