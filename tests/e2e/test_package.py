"""The Debian package installs and starts in a clean Debian root.

`make package` leaves build/release/package/dormo_<version>_<arch>.deb. This
test makes a fresh Debian 12 root with debootstrap under build/, installs the
package there with `apt-get install ./dormo_*.deb` (its dependencies come from
deb.debian.org), then starts the installed /usr/bin/dormo in that root on a
virtual display of this machine: the window is shown with the program's icon,
and the settings file appears under $XDG_CONFIG_HOME/dormo/.

Every mount (proc, dev) lives in a private mount namespace (`unshare -m`)
that ends with its command, so nothing is left mounted on this machine and
the root can simply be deleted. No countdown runs: nobody sets a time, so the
timer shows "OFF" and the program ends by itself, and the root has no
systemctl.
"""
import os
import shutil
import subprocess
import time

import pytest

from sessions import ROOT, wait_for

pytestmark = [pytest.mark.drivers("linux"), pytest.mark.package]

PACKAGES = ROOT / "build" / "release" / "package"
MIRROR = os.environ.get("DORMO_DEBIAN_MIRROR", "http://deb.debian.org/debian")


def _in_root(root, script, **kw):
    """Runs a shell script chrooted into `root`, with /proc and /dev mounted in
    a mount namespace of its own."""
    mounts = f"mount -t proc proc {root}/proc && mount --rbind /dev {root}/dev"
    return subprocess.Popen(
        ["unshare", "--mount", "--propagation", "private", "sh", "-c",
         f'{mounts} && exec chroot {root} /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin '
         f'"$@"', "sh", "sh", "-c", script], **kw)


def _run_in_root(root, script, timeout):
    process = _in_root(root, script, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    out, _ = process.communicate(timeout=timeout)
    assert process.returncode == 0, out[-3000:]
    return out


@pytest.fixture(scope="module")
def deb():
    found = sorted(PACKAGES.glob("dormo_*.deb"))
    assert found, f"no package in {PACKAGES}: run make package"
    return found[-1]


@pytest.fixture(scope="module")
def root(deb):
    """A fresh Debian root with the package installed: its path."""
    work = ROOT / "build" / "package-test"
    work.mkdir(parents=True, exist_ok=True)
    path = work / f"root-{os.getpid()}"
    started = time.monotonic()
    subprocess.run(["unshare", "--mount", "--propagation", "private", "debootstrap",
                    "--variant=minbase", "bookworm", str(path), MIRROR],
                   check=True, stdout=subprocess.DEVNULL, timeout=900)
    shutil.copy("/etc/resolv.conf", path / "etc" / "resolv.conf")
    shutil.copy(deb, path / "tmp" / deb.name)
    _run_in_root(path, "cd /tmp && apt-get update -qq && DEBIAN_FRONTEND=noninteractive "
                       "apt-get install -y -qq --no-install-recommends ./dormo_*.deb", 900)
    print(f"\nclean root with the package installed in {time.monotonic() - started:.0f} s")
    yield path
    shutil.rmtree(path)


@pytest.mark.slow
def test_the_package_validates_where_it_is_installed(root):
    for checked in (["desktop-file-validate", root / "usr/share/applications/dormo.desktop"],
                    ["appstreamcli", "validate", "--no-net",
                     root / "usr/share/metainfo/org.dormo.Dormo.metainfo.xml"]):
        out = subprocess.run(checked, capture_output=True, text=True)
        assert out.returncode == 0, out.stdout + out.stderr
    assert (root / "usr/share/icons/hicolor/scalable/apps/dormo.svg").is_file()
    assert (root / "usr/share/doc/dormo/copyright").read_text().startswith("MIT License")
    # Stripped: no symbol table left.
    for program in ("dormo", "dormo-poweroff"):
        assert "no symbols" in subprocess.run(["nm", root / "usr/bin" / program],
                                              capture_output=True, text=True).stderr, program
    # Command 2's default is there and its libraries with it (--help asks no bus).
    assert "Usage: dormo-poweroff" in _run_in_root(root, "/usr/bin/dormo-poweroff --help", 60)


@pytest.mark.slow
def test_the_installed_program_starts_and_writes_its_settings(root, x_session):
    # The X server's abstract socket reaches into the root; the files live
    # in the root's /tmp.
    dormo = _in_root(root, f"mkdir -p -m 700 /tmp/runtime && "
                           f"HOME=/root DISPLAY={x_session.name} QT_QPA_PLATFORM=xcb "
                           f"XDG_CONFIG_HOME=/tmp/config XDG_RUNTIME_DIR=/tmp/runtime "
                           f"exec /usr/bin/dormo",
                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                     start_new_session=True)
    try:
        windows = wait_for(x_session.toplevels, 30, step=0.2)
        assert windows, "the window did not appear"
        settings = root / "tmp/config/dormo/Dormo.INI"
        wait_for(settings.exists, 10)
        assert "[Timer]" in settings.read_text()
        icon = x_session.run("xprop", "-id", windows[0].id, "_NET_WM_ICON")
        assert "not found" not in icon and "Icon (64 x 64)" in icon, icon[:200]
    finally:
        if dormo.poll() is None:
            os.killpg(dormo.pid, 9)
        dormo.wait(timeout=10)
