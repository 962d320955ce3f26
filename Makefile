# Set-up, build and test entry points. Every target installs what it needs
# with apt-get (Debian 12, as root) when it is missing.
.PHONY: all deps linux win32 win64 unit win32-unit sanitize fuzz fuzz-short lint test e2e-linux e2e-win32 e2e-stress e2e-win32-platform e2e-stacking e2e-close e2e-settings-keys e2e-wayland e2e-sleep package-win32 release run package package-test run-win32 format clean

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

e2e-linux: linux
	tests/e2e/linux/run

e2e-win32: win32 $(WINE_BUILD)
	tests/e2e/win32/run

# Hostile settings files, sixteen copies at once and a stopped countdown, on
# both programs.
e2e-stress: linux win32 $(WINE_BUILD)
	tests/e2e/stress/run

# Dormo.exe under Wine against what real Windows asks of it: keeping the
# system awake, another DPI, the hand-over, the portable zip.
e2e-win32-platform: win32 $(WINE_BUILD)
	tools/deps all
	cmake --build --preset $(WINE_BUILD) --target portable-zip
	/usr/bin/python3 -m pytest -q tests/e2e/test_win32_platform.py

# Closing the window and the hand-over to a running copy, on both programs.
e2e-close: linux win32 $(WINE_BUILD)
	/usr/bin/python3 -m pytest -q tests/e2e/test_close_and_handover.py

# The settings keys' reader for the end-to-end expectations, and the README's
# key table against the program's.
e2e-settings-keys:
	/usr/bin/python3 -m pytest -q -p no:cacheprovider tests/e2e/test_settings_keys.py

# The final minute's failure message opens above the timer window, run after
# run (Debian's python3, which has python3-pytest).
e2e-stacking: linux
	/usr/bin/python3 -m pytest -q tests/e2e/test_message_box_stacking.py

# Dormo on a Wayland session (headless weston): an X11 client where X is
# reachable, native otherwise; the activation token's hand-over; the
# antialiased corners under an X11 compositing manager.
e2e-wayland: linux
	/usr/bin/python3 -m pytest -q tests/e2e/test_wayland.py

# The sleep inhibitor held exactly while the countdown runs, against mocks of
# the desktop portal and logind on private D-Bus buses (about 70 s).
e2e-sleep: linux
	/usr/bin/python3 -m pytest -q tests/e2e/test_sleep_inhibitor.py

test: unit win32-unit sanitize fuzz-short lint e2e-linux e2e-win32 e2e-stress e2e-win32-platform e2e-stacking e2e-close e2e-settings-keys e2e-wayland e2e-sleep package-test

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
	desktop-file-validate src/ui/qt/dormo.desktop
	appstreamcli validate --no-net packaging/org.dormo.Dormo.metainfo.xml

# Installs the package in a fresh Debian root and starts it there (about two
# minutes with the package's build; deb.debian.org must be reachable).
package-test: package
	/usr/bin/python3 -m pytest -q tests/e2e/test_package.py

run-win32: $(WINE_BUILD)
	tools/run-win32

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
