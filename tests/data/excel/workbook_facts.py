"""Prints, as JSON, what openpyxl reads of a workbook: the sheet names, and for every sheet its
cells (value, type, cached formula value, number format, font, fill, borders, alignment,
comment), merged ranges, column widths, row heights, hidden comments and picture anchors.
Usage: workbook_facts.py FILE"""
import json
import re
import sys
import zipfile

import openpyxl
from openpyxl.worksheet._reader import WorksheetReader
from openpyxl.worksheet.cell_range import CellRange, MultiCellRange


# openpyxl replaces the positions a merged range covers by empty stand-ins and moves borders
# between them; the facts are the cells as the file holds them.
def keep_merged_cells(reader):
    merged = reader.parser.merged_cells
    if merged:
        reader.ws.merged_cells = MultiCellRange([CellRange(m.ref) for m in merged.mergeCell])


WorksheetReader.bind_merged_cells = keep_merged_cells


def rgb(color):
    return color.rgb[-6:] if color is not None and color.type == "rgb" else None


def cell_facts(cell, cached):
    font, fill, border, align = cell.font, cell.fill, cell.border, cell.alignment
    return {
        "value": cell.value,
        "type": cell.data_type,
        "cached": cached.value,
        "format": cell.number_format,
        "font": [font.name, font.sz, rgb(font.color), bool(font.b), bool(font.i),
                 bool(font.strike), font.u],
        "fill": rgb(fill.fgColor) if fill.fill_type == "solid" else None,
        "borders": [[side.style, rgb(side.color)] if side and side.style else [None, None]
                    for side in (border.left, border.top, border.right, border.bottom)],
        "align": [align.horizontal, align.vertical, bool(align.wrap_text),
                  bool(align.shrink_to_fit), align.text_rotation],
        "comment": cell.comment.text if cell.comment else None,
    }


def sheet_facts(sheet, cached_sheet):
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None or cell.has_style:
                cells[cell.coordinate] = cell_facts(cell, cached_sheet[cell.coordinate])
    cols = {}
    for dim in sheet.column_dimensions.values():
        for index in range(dim.min or 0, (dim.max or 0) + 1):
            cols[str(index)] = [dim.width, bool(dim.hidden)]
    rows = {str(r): [dim.height, bool(dim.hidden)] for r, dim in sheet.row_dimensions.items()}
    return {"cells": cells, "merges": sorted(str(r) for r in sheet.merged_cells.ranges),
            "cols": cols, "rows": rows}


def drawing_facts(path):
    """Comments hidden or not, and each picture's anchor: column, column offset, row, row
    offset (offsets in pixels), read from the parts themselves."""
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        vml = "".join(z.read(n).decode() for n in names if n.endswith(".vml"))
        shown = len(re.findall(r"visibility:visible", vml))
        anchors = []
        for name in names:
            if name.startswith("xl/drawings/drawing") and name.endswith(".xml"):
                xml = z.read(name).decode()
                x = "(?:xdr:)?"
                for m in re.finditer(f"<{x}from><{x}col>(\\d+)</{x}col><{x}colOff>(\\d+)"
                                     f"</{x}colOff><{x}row>(\\d+)</{x}row><{x}rowOff>(\\d+)", xml):
                    col, col_off, row, row_off = map(int, m.groups())
                    anchors.append([col, col_off // 9525, row, row_off // 9525])
        media = [n for n in names if n.startswith("xl/media/")]
    return {"shownComments": shown, "pictures": anchors, "media": media}


def main():
    path = sys.argv[1]
    book = openpyxl.load_workbook(path)
    cached = openpyxl.load_workbook(path, data_only=True)
    facts = {"sheets": book.sheetnames,
             "sheet": {s.title: sheet_facts(s, cached[s.title]) for s in book.worksheets}}
    facts.update(drawing_facts(path))
    print(json.dumps(facts))


main()
