"""Writes the source of tests/data/xlsx/prices-other-program.xlsx: formulas without computed
values and number formats (currency among them). The fixture is this workbook opened and saved
once by another spreadsheet program, which computed and cached every formula's value and
rewrote the formats in its own way:
    soffice --headless --calc --convert-to xlsx --outdir out source.xlsx
Usage: prices_other_program.py FILE"""
import sys

import openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Prices"
ws.append(["Item", "Qty", "Price", "Amount", "Rest", "Taxed", "Below top"])
items = [("Pen", 12, 3.5), ("Notebook", 5, 12.8), ("Calculator", 1, 1289), ("Ink", 6, 7.9)]
for i, (name, qty, price) in enumerate(items, start=2):
    ws.cell(i, 1, name)
    ws.cell(i, 2, qty).number_format = "0"
    ws.cell(i, 3, price).number_format = '"¥"#,##0.00'
    ws.cell(i, 4, f"=B{i}*C{i}").number_format = "#,##0.00"
    ws.cell(i, 5, f"=D7-D{i}").number_format = "#,##0.00"
    ws.cell(i, 6, f"=D{i}*1.13").number_format = '"¥"#,##0.00'
    ws.cell(i, 7, f"=MAX(C2:C5)-C{i}").number_format = "#,##0.0"
ws["A7"] = "Total"
ws["B7"] = "=SUM(B2:B5)"
ws["D7"] = "=SUM(D2:D5)"
ws["D7"].number_format = "#,##0.00"
ws["D7"].font = openpyxl.styles.Font(bold=True)
ws["F7"] = "=MAX(F2:F5)-MIN(F2:F5)"
ws["F7"].number_format = "0.000"
ws.column_dimensions["A"].width = 14
ws.row_dimensions[7].height = 24
wb.save(sys.argv[1])
