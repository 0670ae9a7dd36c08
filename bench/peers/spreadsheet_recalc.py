#!/usr/bin/python3
"""Times a desktop spreadsheet program's recalculation of a formula chain.

Usage: spreadsheet_recalc.py CHAIN REPEATS
Starts the program headless with a profile of its own, fills a new sheet with A1 = 1 and
A2 = A1+1 ... down CHAIN rows, and prints two lines of REPEATS times in milliseconds each:
every cell recalculated (calculateAll), then an edit at the chain's head (A1 set to a new
number through the API and the chain's last cell read back, which has the program compute the
chain again; the value read is checked). Ends with 77 when the program or its Python bridge is
not installed.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

try:
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.connection import NoConnectException
except ImportError:
    sys.exit(77)


def connect(pipe, program):
    context = uno.getComponentContext()
    resolver = context.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", context)
    for _ in range(600):
        try:
            return resolver.resolve(f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
        except NoConnectException:
            if program.poll() is not None:
                raise RuntimeError("the spreadsheet program ended before it answered")
            time.sleep(0.1)
    raise RuntimeError("the spreadsheet program did not answer within a minute")


def write_chain(path, chain):
    """The chain as a flat OpenDocument sheet: filling the program's sheet through its API
    formula by formula takes time quadratic in the chain, a file loads in seconds."""
    cells = ['office:value-type="float" office:value="1"']
    cells += [f'table:formula="of:=[.A{row}]+1" office:value-type="float" office:value="0"' for row in range(1, chain)]
    rows = [f"<table:table-row><table:table-cell {cell}/></table:table-row>" for cell in cells]
    with open(path, "w", encoding="utf-8") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                  '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                  'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
                  'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2" '
                  'office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
                  '<office:body><office:spreadsheet><table:table table:name="Chain">')
        out.write("".join(rows))
        out.write("</table:table></office:spreadsheet></office:body></office:document>\n")


def main():
    chain, repeats = int(sys.argv[1]), int(sys.argv[2])
    office = shutil.which("soffice")
    if not office:
        sys.exit(77)
    profile = tempfile.mkdtemp(prefix="spreadsheet-peer-")
    pipe = os.path.basename(profile)
    program = subprocess.Popen(
        [office, "--headless", "--invisible", "--norestore", "--nologo", "--nodefault",
         f"--accept=pipe,name={pipe};urp;", f"-env:UserInstallation=file://{profile}"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        desktop = connect(pipe, program).ServiceManager.createInstance("com.sun.star.frame.Desktop")
        hidden = PropertyValue()
        hidden.Name, hidden.Value = "Hidden", True
        path = os.path.join(profile, "chain.fods")
        write_chain(path, chain)
        document = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (hidden,))
        sheet = document.Sheets.getByIndex(0)
        document.calculateAll()
        last = sheet.getCellRangeByName(f"A{chain}").getValue()
        if last != chain:
            raise RuntimeError(f"the chain ends at {last}, not {chain}")
        times = []
        for _ in range(repeats):
            start = time.perf_counter()
            document.calculateAll()
            times.append((time.perf_counter() - start) * 1000)
        print(" ".join(f"{t:.2f}" for t in times))
        head, end = sheet.getCellRangeByName("A1"), sheet.getCellRangeByName(f"A{chain}")
        times = []
        for edit in range(repeats):
            start = time.perf_counter()
            head.setValue(edit + 2)
            last = end.getValue()
            times.append((time.perf_counter() - start) * 1000)
            if last != chain + edit + 1:
                raise RuntimeError(f"after the edit the chain ends at {last}, not {chain + edit + 1}")
        print(" ".join(f"{t:.2f}" for t in times))
        document.close(True)
        desktop.terminate()
    finally:
        try:
            program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            program.kill()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
