"""What the history-archive end-to-end tests share: the template every history file is made
from, the register's settings row, and the live rows read back for comparison."""

import os
import shutil

import orve2e


def install_template(inst):
    """Puts the empty template beside the database, as an installation has it."""
    template = orve2e._template_db()
    shutil.copy(template, os.path.join(inst.orvpath, "DB", "orvorg.mdb"))


def settings_row(inst, ext):
    inst.insert("RirekiTB", [{"DateFrom": "Orv", "DateTo": "Sys", "KakuTyo": ext,
                              "FileSize": "00000000", "FileUpdate": "00000000000000"}])


def history_folder(inst):
    """A folder for the history files, where the file chooser starts."""
    folder = os.path.join(inst.tmp, "hist")
    os.makedirs(folder, exist_ok=True)
    inst.set_list_ini("Rireki", "RirekiPath", folder)
    return folder


def live_rows(inst):
    """Every receipt and shipment row and every stock figure, in a fixed order."""
    return (inst.query("SELECT * FROM InpTB ORDER BY InpDate"),
            inst.query("SELECT * FROM OutTB ORDER BY InpDate"),
            inst.query("SELECT Code, ZaikoSuu FROM ZaikoTB ORDER BY Code"))


def file_rows(path, sql):
    import sqlite3
    con = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        return con.execute(sql).fetchall()
    finally:
        con.close()


def register(inst):
    """The register's file rows (not the settings row)."""
    return inst.query("SELECT DateFrom, DateTo, KakuTyo, FileSize, FileUpdate FROM RirekiTB "
                      "WHERE DateFrom <> 'Orv' ORDER BY DateFrom")
