"""Writes a workbook of three sheets, "Prices", "Middle" and "Notes", for the tests that export
a grid into the middle one: values, a formula, fonts, fills, borders, number formats, a merged
range, sizes, a hidden row and column, comments, and a picture when Pillow is there.
Usage: three_sheets.py FILE [validation] — with "validation", "Notes" also gets a data
validation, which the export cannot carry over."""
import sys

import openpyxl
from openpyxl.comments import Comment
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side

book = openpyxl.Workbook()
prices = book.active
prices.title = "Prices"
prices["A1"] = 12.5
prices["A1"].number_format = "0.00"
prices["A1"].font = Font(name="Arial", size=14, bold=True, color="FF0000")
prices["A1"].comment = Comment("checked", "QelLib")
prices["B1"] = "pen"
prices["B1"].fill = PatternFill("solid", fgColor="FFFF00")
prices["B1"].border = Border(left=Side("thin", color="0000FF"), bottom=Side("medium"))
prices["C1"] = True
prices["A2"] = "=A1*2"
prices["A3"] = "wrapped and centred"
prices["A3"].alignment = Alignment(horizontal="center", vertical="top", wrap_text=True)
prices.merge_cells("A5:B6")
prices["A5"] = "merged"
prices.column_dimensions["A"].width = 20
prices.column_dimensions["D"].hidden = True
prices.row_dimensions[2].height = 30
prices.row_dimensions[8].hidden = True

middle = book.create_sheet("Middle")
middle["A1"] = "replaced by the grid"

notes = book.create_sheet("Notes")
notes["B2"] = "a note"
notes["B2"].font = Font(italic=True, underline="single", color="00AA00")
try:
    from openpyxl.drawing.image import Image
    from PIL import Image as PilImage
    import io
    png = io.BytesIO()
    PilImage.new("RGB", (12, 9), (200, 40, 40)).save(png, "PNG")
    picture = Image(png)
    notes.add_image(picture, "C3")
except ImportError:
    pass
if len(sys.argv) > 2 and sys.argv[2] == "validation":
    from openpyxl.worksheet.datavalidation import DataValidation
    rule = DataValidation(type="whole", operator="between", formula1="1", formula2="9")
    notes.add_data_validation(rule)
    rule.add("B4")
book.save(sys.argv[1])
