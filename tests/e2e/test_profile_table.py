"""The shared table of settings-file cases (tests/data/profile-cases.txt)
against Windows' own profile functions, GetPrivateProfileStringA and
WritePrivateProfileStringA, as Wine gives them: the table that the portable
store's unit tests follow must agree with the system it stands in for."""
import subprocess

import pytest

from harness import ROOT


def windows_path(driver, path):
    return subprocess.run(["winepath", "-w", str(path)], env=driver.env(), capture_output=True,
                          text=True, check=True).stdout.strip()


@pytest.mark.drivers("wine")
def test_settings_file_table_agrees_with_the_profile_functions(driver):
    cases = driver.dir / "cases"
    cases.mkdir()
    report = driver.dir / "report.txt"
    with open(report, "wb") as out:
        subprocess.run(["wine", "profile-windows.exe",
                        windows_path(driver, ROOT / "tests" / "data" / "profile-cases.txt"),
                        windows_path(driver, cases)], env=driver.env(), cwd=driver.dir,
                       stdout=out, stderr=subprocess.DEVNULL, timeout=300)
    lines = report.read_text(errors="replace").replace("\r", "").splitlines()
    differ = [line[:400] for line in lines if line.startswith("DIFFER")]
    assert lines and lines[-1].endswith(" cases, 0 differ"), "\n".join(differ or lines[-5:])
