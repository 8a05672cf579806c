# make run   — set up a fresh Debian machine, build, open the window
# make test  — set up, build, run every test
# make windows — cross-build build-windows/tallyforge.exe with MinGW-w64, and its installer
# make stress — the kill -9 loop at length
BUILD ?= build
WINDOWS_BUILD ?= build-windows

.PHONY: setup check-tools build windows run test stress bench clean

setup:
	scripts/setup.sh

# Every outside command the tests call is there, or one line names what is missing.
check-tools: setup
	scripts/check-tools.sh

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTALLYFORGE_WINDOWS_BUILD=$(abspath $(WINDOWS_BUILD))
	cmake --build $(BUILD) -j$$(nproc)

windows: setup
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WINDOWS_BUILD) -j$$(nproc) --target tallyforge tallyforge-setup tallyforge_core_tests store_probe

run: build
	$(BUILD)/tallyforge

# The Windows suites run under Wine as part of the same test run.
test: check-tools build windows
	cmake --build $(BUILD) -j$$(nproc) --target asan_tests tsan_tests
	cd $(BUILD) && ctest --output-on-failure -j$$(nproc)

# The kill -9 loop at length: a thousand kills of a process selling into one store.
stress: build
	cd $(BUILD) && TALLYFORGE_KILL_ROUNDS=1000 ctest --output-on-failure -R '^kill_loop$$'

bench: build
	$(BUILD)/bench/tallyforge_bench
	xvfb-run -a -s "-screen 0 1280x800x24" $(BUILD)/bench/tallyforge-idle-dialog-bench
	cd frontend && TALLYFORGE_DEVSERVER_BIN=$(abspath $(BUILD))/tallyforge-devserver \
		TALLYFORGE_FILL_BIN=$(abspath $(BUILD))/bench/tallyforge-page-shop \
		TALLYFORGE_E2E_OUTPUT=$(abspath $(BUILD))/bench-results npx playwright test --config bench/playwright.config.ts
	cd frontend && TALLYFORGE_DEVSERVER_BIN=$(abspath $(BUILD))/tallyforge-devserver \
		TALLYFORGE_FILL_BIN=$(abspath $(BUILD))/bench/tallyforge-page-shop \
		TALLYFORGE_E2E_OUTPUT=$(abspath $(BUILD))/bench-results npx playwright test --config bench/management.config.ts

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD) frontend/dist

# clang-tidy over our own sources, with the checks in .clang-tidy; too slow for every
# test run.
.PHONY: tidy
tidy: build
	run-clang-tidy -quiet -p $(BUILD) '$(abspath src)/|$(abspath tools)/'
