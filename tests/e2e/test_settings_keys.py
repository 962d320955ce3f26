"""The settings keys' reader: it reads twelve keys from the program's table,
builds the fresh files the end-to-end runs expect, and the README's key table
agrees with the program's."""
import settings_keys


def test_fresh_files_name_each_front_ends_shutdown_tool():
    win32 = settings_keys.fresh_settings("win32").decode()
    linux = settings_keys.fresh_settings("linux").decode()
    assert win32.startswith("[Timer]\r\nTimePause=10\r\nTimeMaximum=120\r\nPositionTop=50\r\n")
    assert "\r\nFileName2=shutdown.exe\r\nParam2=-s -t 0\r\n[Text]\r\n" in win32
    assert "\r\nFileName2=dormo-poweroff\r\nParam2=\r\n[Text]\r\n" in linux
    assert win32.count("=") == linux.count("=") == 12


def test_readme_key_table_agrees_with_the_program():
    assert settings_keys.readme_disagreements() == []
