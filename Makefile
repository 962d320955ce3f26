# Set-up, build and test entry points. Every target installs what it needs
# with apt-get (Debian 12, as root) when it is missing.
.PHONY: all deps linux win32 win64 unit win32-unit sanitize fuzz fuzz-short lint test e2e-setup e2e e2e-linux e2e-wine e2e-wayland e2e-gnome e2e-kde e2e-stress screenshots package-win32 release run package package-test run-win32 format clean

all: linux win32

deps:
	tools/deps all

linux:
	tools/deps linux
	cmake --preset linux >/dev/null
	cmake --build --preset linux

win32:
	tools/deps win32
	cmake --preset win32 >/dev/null
	cmake --build --preset win32

# The x86-64 build of the same program: what the tests run under Wine where
# this machine cannot run 32-bit programs.
win64:
	tools/deps win32
	cmake --preset win64 >/dev/null
	cmake --build --preset win64

# The Windows build that Wine runs on this machine: win32 or win64.
WINE_BUILD := $(shell tools/wine-target)

unit: linux
	ctest --preset linux

# The core and unit tests cross-built for 32-bit Windows and run under Wine
# (built only, where this machine's Wine cannot run 32-bit programs).
win32-unit:
	tools/deps win32
	cmake --preset win32-unit >/dev/null
	cmake --build --preset win32-unit
	if [ "$$(tools/wine-target)" = win32 ]; then ctest --preset win32-unit; fi

# The unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	tools/deps core
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	ctest --preset asan

# Each fuzz target for a bounded time: FUZZ_SECONDS each (make test: a short run).
FUZZ_SECONDS ?= 300
fuzz:
	tools/deps core
	tools/fuzz $(FUZZ_SECONDS)

fuzz-short:
	tools/deps core
	tools/fuzz 20

lint:
	tools/deps all
	tools/lint

# The end-to-end tests (tests/e2e, pytest on the real programs): each test is
# a CTest test labelled, as the test itself says, with its lane (e2e, stress)
# and its driver (linux, wine, wayland, gnome, kde); E2E_JOBS of them run
# side by side.
# Logs and screenshots: build/e2e. Most of their time is spent waiting on the
# programs' one-second ticks, so four run side by side on two cores (measured:
# the summed test time is the same as with three, 2267 s against 2298 s, and
# the run 568 s against 761 s).
E2E_JOBS ?= 4
E2E_CTEST = ctest --test-dir build/e2e/ctest --output-on-failure -j$(E2E_JOBS)

e2e-setup: linux win32 $(WINE_BUILD) package
	tools/deps all
	cmake --build --preset $(WINE_BUILD) --target portable-zip
	cmake -S tests/e2e -B build/e2e/ctest >/dev/null

# Every end-to-end test: both lanes on every driver.
e2e: e2e-setup
	$(E2E_CTEST) -L 'e2e|stress'

# One driver's tests of the e2e lane (gnome and kde: the Linux program on a
# headless gnome-shell and kwin_wayland, through XWayland).
e2e-linux e2e-wine e2e-wayland e2e-gnome e2e-kde: e2e-%: e2e-setup
	$(E2E_CTEST) -L e2e -L '^$*$$'

# Hostile settings files, sixteen copies at once and a stopped countdown, on
# both programs.
e2e-stress: e2e-setup
	$(E2E_CTEST) -L stress

# Refreshes the README's pictures in docs/images from the tests that take them.
screenshots: e2e-setup
	rm -rf build/e2e/pictures
	$(E2E_CTEST) -L pictures
	cp build/e2e/pictures/*.png docs/images/

test: unit win32-unit sanitize fuzz-short lint e2e

# The Linux program alone, optimised and without the tests: what make run
# starts and make package packs.
release:
	tools/deps run
	cmake --preset release >/dev/null
	cmake --build --preset release --target dormo

run: release
	tools/run-linux

# The portable download: build/win32/Dormo-<version>-win32.zip.
package-win32: win32
	cmake --build --preset win32 --target portable-zip

# build/release/package/dormo_<version>_<arch>.deb, checked by the validators
# of its desktop entry and AppStream metadata.
package:
	tools/deps package
	cmake --preset release >/dev/null
	cmake --build --preset release --target package
	desktop-file-validate src/platform/qt/dormo.desktop
	appstreamcli validate --no-net packaging/org.dormo.Dormo.metainfo.xml

# Installs the package in a fresh Debian root and starts it there (about two
# minutes with the package's build; deb.debian.org must be reachable).
package-test: e2e-setup
	$(E2E_CTEST) -L package

run-win32: $(WINE_BUILD)
	tools/run-win32

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
