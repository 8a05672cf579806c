# make run   — set up a fresh Debian machine, build, open the window
# make test  — set up, build, run every test
BUILD ?= build

.PHONY: setup build run test bench clean

setup:
	scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j$$(nproc)

run: build
	$(BUILD)/tallyforge

test: build
	cd $(BUILD) && ctest --output-on-failure -j$$(nproc)

bench: build
	$(BUILD)/bench/tallyforge_bench
	cd frontend && TALLYFORGE_DEVSERVER_BIN=$(abspath $(BUILD))/tallyforge-devserver \
		TALLYFORGE_E2E_OUTPUT=$(abspath $(BUILD))/bench-results npx playwright test --config bench/playwright.config.ts
	cd frontend && TALLYFORGE_DEVSERVER_BIN=$(abspath $(BUILD))/tallyforge-devserver \
		TALLYFORGE_FILL_BIN=$(abspath $(BUILD))/bench/tallyforge-page-shop \
		TALLYFORGE_E2E_OUTPUT=$(abspath $(BUILD))/bench-results npx playwright test --config bench/management.config.ts

clean:
	rm -rf $(BUILD) frontend/dist
