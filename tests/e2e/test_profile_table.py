"""The shared table of settings-file cases (tests/data/profile-cases.txt)
against Windows' own profile functions, GetPrivateProfileStringA and
WritePrivateProfileStringA, as Wine gives them: the table that the portable
store's unit tests follow must agree with the system it stands in for."""
import pytest

from sessions import ROOT


@pytest.mark.drivers("wine")
def test_settings_file_table_agrees_with_the_profile_functions(driver):
    cases = driver.dir / "cases"
    cases.mkdir()
    report = driver.dir / "report.txt"
    table = driver.prefix.windows_path(ROOT / "tests" / "data" / "profile-cases.txt")
    with open(report, "wb") as out:
        driver.wine("profile-windows.exe", table, driver.prefix.windows_path(cases), stdout=out,
                    timeout=300)
    lines = report.read_text(errors="replace").replace("\r", "").splitlines()
    differ = [line[:400] for line in lines if line.startswith("DIFFER")]
    assert lines and lines[-1].endswith(" cases, 0 differ"), "\n".join(differ or lines[-5:])
