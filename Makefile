# make run   — set up a fresh Debian machine, build, open the window
# make test  — set up, build, run every test
# make windows — cross-build build-windows/tallyforge.exe with MinGW-w64, and its installer
# make deb   — build/tallyforge_<version>_<arch>.deb, from a Release build
# make stress — the kill -9 loop at length
BUILD ?= build
WINDOWS_BUILD ?= build-windows
DEB_BUILD ?= build-deb

.PHONY: setup setup-test check-tools build test-build windows deb run test stress bench clean

# What building and running the program need.
setup:
	scripts/setup.sh

# That, and what the tests, the Windows build and make tidy need.
setup-test:
	scripts/setup.sh --test

# Every outside command the tests call is there, or one line names what is missing.
check-tools: setup-test
	scripts/check-tools.sh

# The program; in a folder that `make test` configured, the tests too.
build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$$(nproc)

test-build: setup-test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYFORGE_TESTS=ON \
		-DTALLYFORGE_WINDOWS_BUILD=$(abspath $(WINDOWS_BUILD))
	cmake --build $(BUILD) -j$$(nproc)

windows: setup-test
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WINDOWS_BUILD) -j$$(nproc) --target tallyforge tallyforge-setup tallyforge_core_tests store_probe

# The packaged program is a Release build with Debian's hardening flags; CPack strips it
# and asks dpkg-shlibdeps for the libraries it needs.
deb_flags = $$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $(1))
deb: setup
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_C_FLAGS="$(call deb_flags,CFLAGS) $(call deb_flags,CPPFLAGS)" \
		-DCMAKE_CXX_FLAGS="$(call deb_flags,CXXFLAGS) $(call deb_flags,CPPFLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$(call deb_flags,LDFLAGS)"
	cmake --build $(DEB_BUILD) -j$$(nproc)
	cd $(DEB_BUILD) && cpack -G DEB -B $(abspath $(BUILD))

run: build
	$(BUILD)/tallyforge

# The Windows suites run under Wine as part of the same test run, and the package's
# test checks the .deb that `make deb` made.
test: check-tools test-build windows deb
	cmake --build $(BUILD) -j$$(nproc) --target asan_tests tsan_tests
	cd $(BUILD) && ctest --output-on-failure -j$$(nproc)

# The kill -9 loop at length: a thousand kills of a process selling into one store.
stress: test-build
	cd $(BUILD) && TALLYFORGE_KILL_ROUNDS=1000 ctest --output-on-failure -R '^kill_loop$$'

bench: test-build
	$(BUILD)/bench/tallyforge_bench
	xvfb-run -a -s "-screen 0 1280x800x24" $(BUILD)/bench/tallyforge-idle-dialog-bench
	cd frontend && TALLYFORGE_DEVSERVER_BIN=$(abspath $(BUILD))/tallyforge-devserver \
		TALLYFORGE_FILL_BIN=$(abspath $(BUILD))/bench/tallyforge-page-shop \
		TALLYFORGE_E2E_OUTPUT=$(abspath $(BUILD))/bench-results npx playwright test --config bench/playwright.config.ts
	cd frontend && TALLYFORGE_DEVSERVER_BIN=$(abspath $(BUILD))/tallyforge-devserver \
		TALLYFORGE_FILL_BIN=$(abspath $(BUILD))/bench/tallyforge-page-shop \
		TALLYFORGE_E2E_OUTPUT=$(abspath $(BUILD))/bench-results npx playwright test --config bench/management.config.ts
	cd frontend && TALLYFORGE_DEVSERVER_BIN=$(abspath $(BUILD))/tallyforge-devserver \
		TALLYFORGE_FILL_BIN=$(abspath $(BUILD))/bench/tallyforge-page-shop \
		TALLYFORGE_FILL_SALES=365000 TALLYFORGE_FILL_DAYS=365 \
		TALLYFORGE_E2E_OUTPUT=$(abspath $(BUILD))/bench-results npx playwright test --config bench/year.config.ts
	cd frontend && TALLYFORGE_DEVSERVER_BIN=$(abspath $(BUILD))/tallyforge-devserver \
		TALLYFORGE_E2E_OUTPUT=$(abspath $(BUILD))/bench-results npx playwright test --config bench/import.config.ts
	cd frontend && TALLYFORGE_DEVSERVER_BIN=$(abspath $(BUILD))/tallyforge-devserver \
		TALLYFORGE_E2E_OUTPUT=$(abspath $(BUILD))/bench-results npx playwright test --config bench/printing.config.ts

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD) $(DEB_BUILD) frontend/dist

# clang-tidy over our own sources, with the checks in .clang-tidy; too slow for every
# test run.
.PHONY: tidy
tidy: test-build
	run-clang-tidy -quiet -p $(BUILD) '$(abspath src)/|$(abspath tools)/'
