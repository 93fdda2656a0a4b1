# SPDX-License-Identifier: GPL-3.0-or-later
# Kavio: the commands of the README, the packages and the benchmarks.
#   make run        installs what building and running need, builds, makes a demo folder of sample
#                   mails and opens the window
#   make test       installs the test tool chain as well, checks the formatting and the licence
#                   lines, builds once and runs every test (and the static analysis, where the
#                   project has it); meant for every commit
#   make check      make test, then the sanitizer build with its tests, the fuzz smoke runs and
#                   the Debian packages with their checks; what CI runs
#   make package    builds the Debian packages kavio and kavio-cli with dpkg-buildpackage
#   make install    installs the stripped programs and their files under PREFIX; make uninstall
#                   removes what it wrote
#   make translations  brings translations/kavio_en.ts up to date with the German texts of the
#                   code (new texts come in unfinished) and lists what is left to translate
#   make bench      builds optimised (with the window, for the list panes' benchmark) and runs the benchmarks
#
# Every build compiles through ccache when it is installed (cmake/Ccache.cmake): the package build
# compiles with the command lines of `make test` and takes their objects from the cache.

BUILD       ?= build
ASAN_BUILD  ?= build-asan
DEB_BUILD   ?= build-deb
FUZZ_BUILD  ?= build-fuzz
BENCH_BUILD ?= build-bench
JOBS        ?= $(shell nproc)
FUZZ_SECONDS ?= 60

CMAKE_GEN = -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

# The tests are built where GoogleTest is installed: `make test` installs it, `make run` needs it not.
TESTS ?= $(shell dpkg-query -W -f='$${Status}' libgtest-dev 2>/dev/null | grep -q 'ok installed' && echo ON || echo OFF)

# The sources the format and licence checks look at.
FORMAT_DIRS = src tests bench fuzz tools

# Static analysis joins `make test` when the project has it: scripts/run-clang-tidy.sh with its
# target `tidy` (run after the build, on its compile_commands.json).
TIDY = $(if $(wildcard scripts/run-clang-tidy.sh),tidy)

.PHONY: deps deps-run build run test check test-unit test-wm test-asan test-fuzz test-package package install uninstall \
        bench clean demo format-check spdx-check tidy translations

# Two groups of Debian packages (scripts/install-deps.sh): building and running, and the test tool chain.
deps-run:
	@bash scripts/install-deps.sh run

deps:
	@bash scripts/install-deps.sh test

build: deps-run
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVIO_TESTS=$(TESTS)
	cmake --build $(BUILD) -j $(JOBS)

# The demo folder is always the same folder under the build folder, never one named by the
# environment; tools/make-demo.sh marks it and replaces only a folder that carries its mark.
DEMO := $(abspath $(BUILD))/demo
DEMO_CONFIG := $(abspath $(BUILD))/demo-config

demo: build
	@bash tools/make-demo.sh $(BUILD) $(DEMO) >/dev/null
	@echo "Demo-Ordner: $(DEMO)"

# With a display the window opens on the demo folder: it starts with a fresh settings folder
# made for the demo ($(BUILD)/demo-config), so the user's own settings stay untouched.
# Without one the window runs under Xvfb on the demo folder and a screenshot is saved.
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

# For every commit: the checks that need no second build.
test: format-check spdx-check test-unit $(TIDY)

# Everything: what `make test` does, the sanitizer build, the fuzz smoke runs, the packages.
check: test test-asan test-fuzz test-package

test-unit: deps
	$(MAKE) --no-print-directory build TESTS=ON
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Only the window's placement under Xvfb and openbox (label wm; also part of `make test`).
test-wm: deps
	$(MAKE) --no-print-directory build TESTS=ON
	cd $(BUILD) && ctest --output-on-failure -L wm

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

# The Debian packages kavio (the window) and kavio-cli and their -dbgsym packages, built by
# dpkg-buildpackage (debian/) from a copy of the sources in $(DEB_BUILD)/; the packages land in
# $(DEB_BUILD)/. Without the online update (the package manager updates them) and without tests.
package: deps-run
	bash scripts/build-package.sh $(DEB_BUILD)

# lintian (--pedantic) on both packages; then unpacks each into a temporary root and runs what it
# holds from there (kavio under Xvfb on a folder), so that a file missing from a package fails.
test-package: deps package
	bash scripts/check-package.sh $(DEB_BUILD)

# Stripped programs; install_manifest.txt in the build folder lists what was written (its last
# line has no line break), and `make uninstall` removes exactly those files (folders stay).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

uninstall:
	@test -f $(BUILD)/install_manifest.txt || { echo "uninstall: $(BUILD)/install_manifest.txt fehlt (make install)" >&2; exit 1; }
	@while IFS= read -r f || [ -n "$$f" ]; do \
	  if [ -f "$$f" ] || [ -L "$$f" ]; then rm -f -- "$$f" && echo "entfernt: $$f"; fi; \
	done < $(BUILD)/install_manifest.txt

# The English catalogue: lupdate reads every Tr(...) of src/ into translations/kavio_en.ts (texts
# gone from the code leave it), then the check lists the entries still to translate; `make test`
# fails while there are any (ctest translations_complete).
translations: deps
	bash scripts/update-translations.sh

bench: deps
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DKAVIO_BENCH=ON -DKAVIO_TESTS=OFF -DKAVIO_GUI=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	bash bench/run-benchmarks.sh $(BENCH_BUILD)

clean:
	rm -rf $(BUILD) $(DEB_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD)

# clang-tidy-14 (.clang-tidy) over the files changed since the branch left main, in the build
# folder's compile_commands.json; TIDY_ALL=1 checks every file.
tidy:
	@test -f $(BUILD)/compile_commands.json || cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVIO_TESTS=$(TESTS)
	@bash scripts/run-clang-tidy.sh $(if $(TIDY_ALL),--all) $(BUILD)
