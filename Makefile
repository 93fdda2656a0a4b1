# SPDX-License-Identifier: GPL-3.0-or-later
# Kavio: the two commands of the README, the packages and the benchmarks.
#   make run      installs what building and running need, builds, makes a demo folder of sample
#                 mails and opens the window
#   make test     installs the test tool chain as well, checks the formatting and the licence lines,
#                 builds, then runs every test, the packages' checks, the sanitizer build and the
#                 fuzz smoke runs
#   make package  builds the Debian packages kavio and kavio-cli
#   make bench    builds optimised (with the window, for the list panes' benchmark) and runs the benchmarks

BUILD       ?= build
ASAN_BUILD  ?= build-asan
DEB_BUILD   ?= build-deb
FUZZ_BUILD  ?= build-fuzz
BENCH_BUILD ?= build-bench
JOBS        ?= $(shell nproc)
FUZZ_SECONDS ?= 60
DEMO        ?= $(CURDIR)/demo

CMAKE_GEN = -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

# The tests are built where GoogleTest is installed: `make test` installs it, `make run` needs it not.
TESTS ?= $(shell dpkg-query -W -f='$${Status}' libgtest-dev 2>/dev/null | grep -q 'ok installed' && echo ON || echo OFF)

# The sources the format and licence checks look at.
FORMAT_DIRS = src tests bench fuzz tools

.PHONY: deps deps-run build run test test-unit test-asan test-fuzz test-package package install bench clean demo \
        format-check spdx-check
.PHONY: tidy

# Two groups of Debian packages (scripts/install-deps.sh): building and running, and the test tool chain.
deps-run:
	@bash scripts/install-deps.sh run

deps:
	@bash scripts/install-deps.sh test

build: deps-run
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVIO_TESTS=$(TESTS)
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	@bash tools/make-demo.sh $(BUILD) $(DEMO) >/dev/null
	@echo "Demo-Ordner: $(DEMO)"

# With a display the window opens on the demo folder: it starts with a fresh settings folder
# made for the demo ($(BUILD)/demo-config), so the user's own settings stay untouched.
# Without one the window runs under Xvfb on the demo folder and a screenshot is saved.
DEMO_CONFIG ?= $(abspath $(BUILD))/demo-config
run: demo
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  bash tools/demo-settings.sh $(DEMO) $(DEMO_CONFIG) >/dev/null && \
	  echo "Das Fenster öffnet sich auf $(DEMO) (Einstellungen in $(DEMO_CONFIG)/Kavio.ini)."; \
	  XDG_CONFIG_HOME=$(DEMO_CONFIG) $(BUILD)/src/app/kavio; \
	else \
	  echo "Keine Anzeige vorhanden: das Fenster läuft unter Xvfb auf $(DEMO)."; \
	  shot=$$(bash tools/screenshot.sh $(BUILD) $(BUILD)/screenshot.png $(DEMO)) && \
	  echo "Bildschirmfoto: $$shot"; \
	fi

test: format-check spdx-check test-unit test-package test-asan test-fuzz

test-unit: deps
	$(MAKE) --no-print-directory build TESTS=ON
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every C++ file as .clang-format wants it.
format-check: deps
	find $(FORMAT_DIRS) \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z | xargs -0 clang-format-14 --dry-run -Werror

# Every source and script file names its licence (SPDX-License-Identifier: GPL-3.0-or-later).
spdx-check:
	bash scripts/check-spdx.sh

test-asan: deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DKAVIO_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j $(JOBS)

test-fuzz: deps
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKAVIO_FUZZ=ON -DKAVIO_GUI=OFF -DKAVIO_TESTS=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	bash fuzz/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The Debian packages kavio (the window) and kavio-cli, from a build of their own: a package is
# updated by the package manager, so it is built without the online update, and without tests.
package: deps-run
	cmake -S . -B $(DEB_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVIO_TESTS=OFF -DKAVIO_ONLINE_UPDATE=OFF
	cmake --build $(DEB_BUILD) -j $(JOBS) --target kavio kavio-cli kavio_package_files
	rm -f $(DEB_BUILD)/kavio_*.deb $(DEB_BUILD)/kavio-cli_*.deb
	cd $(DEB_BUILD) && cpack -G DEB >/dev/null && ls -1 $(CURDIR)/$(DEB_BUILD)/kavio_*.deb $(CURDIR)/$(DEB_BUILD)/kavio-cli_*.deb

# lintian on both packages; then unpacks each into a temporary root and runs what it holds from
# there (kavio under Xvfb on a folder), so that a file missing from a package fails.
test-package: deps package
	bash scripts/check-package.sh $(DEB_BUILD)

PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

bench: deps
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DKAVIO_BENCH=ON -DKAVIO_TESTS=OFF -DKAVIO_GUI=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	bash bench/run-benchmarks.sh $(BENCH_BUILD)

clean:
	rm -rf $(BUILD) $(DEB_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(DEMO)

# clang-tidy-14 (.clang-tidy) over the files changed since the branch left main, in the build
# folder's compile_commands.json; TIDY_ALL=1 checks every file.
tidy:
	@test -f $(BUILD)/compile_commands.json || cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVIO_TESTS=$(TESTS)
	@bash scripts/run-clang-tidy.sh $(if $(TIDY_ALL),--all) $(BUILD)
