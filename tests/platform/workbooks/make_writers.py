#!/usr/bin/python3
# Makes the writers' sample workbooks once; the tests read the committed files, not this script.
#   /usr/bin/python3 make_writers.py            (python3-openpyxl: openpyxl.xlsx, excel-shapes.xlsx)
#   soffice --headless --convert-to xlsx --outdir lo openpyxl.xlsx; mv lo/openpyxl.xlsx libreoffice.xlsx
#   soffice --headless --convert-to ods openpyxl.xlsx; mv openpyxl.ods libreoffice.ods
#   cc make_xlsxwriter.c -o /tmp/mk $(pkg-config --cflags --libs xlsxwriter) && /tmp/mk
#                                               (xlsxwriter.xlsx, xlsxwriter-constant.xlsx)
# Every file holds the same first sheet: a title row, the column titles of the purchase and of
# the income and expense imports side by side, and two rows.
import datetime
import zipfile

import openpyxl

TITLES = ["商品编码", "商品名称", "商品大类", "商品规格", "进货数量", "进货单价", "进货日期", "仓库", "备注",
          "日期", "活动名称", "往来单位", "金额"]

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "进货"
ws.append(["进货与收支"])
ws.append(TITLES)
ws.append(["001234", "铅笔", "文具", "HB", 10, 1.5, datetime.date(2015, 9, 8), "分店", "O'Brien 送",
           datetime.date(2015, 9, 8), "房租", "物业", -50])
ws.append([6901234567890, "牛奶", "食品", None, "3", 4.2, "2015/9/10", "总仓库", None,
           datetime.datetime(2015, 9, 10, 13, 45, 30), "销售收入", "张记", 1234.5])
ws["G3"].number_format = "yyyy-mm-dd"
ws["J3"].number_format = "yyyy-mm-dd"
ws["J4"].number_format = "yyyy-mm-dd hh:mm:ss"
wb.create_sheet("其他").append(["不是这一页"])
wb.save("openpyxl.xlsx")

# The shapes Excel writes, by hand: shared strings with a rich-text name and its phonetic guide,
# the 1904 date system, a quantity stored as text, a row and its cells without their positions,
# a namespace prefix on the sheet's elements, and a first sheet that is not sheet1.xml (the
# sheet1.xml there is the second sheet).
strings = TITLES + ["进货与收支", "001234", None, "文具", "HB", "分店", "O'Brien 送", "房租", "物业",
                    "牛奶", "食品", "3", "2015/9/10", "总仓库", "销售收入", "张记", "不是这一页"]
def si(s):
    if s is None:
        return ('<si><r><rPr><b/></rPr><t>铅</t></r><r><t xml:space="preserve">笔</t></r>'
                '<rPh sb="0" eb="2"><t>qianbi</t></rPh></si>')
    return "<si><t>%s</t></si>" % s.replace("&", "&amp;").replace("<", "&lt;")
idx = {s: i for i, s in enumerate(strings) if s is not None}
pencil = strings.index(None)
def s(col, text):
    return '<x:c r="%s" t="s"><x:v>%d</x:v></x:c>' % (col, idx[text])
sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
         '<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
         'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
         '<x:dimension ref="A1:M4"/><x:sheetData>'
         '<x:row r="1">' + s("A1", "进货与收支") + '</x:row>'
         '<x:row r="2">' + "".join(s("%s2" % chr(65 + i), t) for i, t in enumerate(TITLES)) + '</x:row>'
         '<x:row r="3">' + s("A3", "001234") + '<x:c r="B3" t="s"><x:v>%d</x:v></x:c>' % pencil
         + s("C3", "文具") + s("D3", "HB") + '<x:c r="E3"><x:v>10</x:v></x:c><x:c r="F3"><x:v>1.5</x:v></x:c>'
         '<x:c r="G3" s="1"><x:v>40793</x:v></x:c>' + s("H3", "分店") + s("I3", "O'Brien 送")
         + '<x:c r="J3" s="1"><x:v>40793</x:v></x:c>' + s("K3", "房租") + s("L3", "物业")
         + '<x:c r="M3"><x:v>-50</x:v></x:c></x:row>'
         '<x:row><x:c t="n"><x:v>6901234567890</x:v></x:c><x:c t="s"><x:v>%d</x:v></x:c>' % idx["牛奶"]
         + '<x:c t="s"><x:v>%d</x:v></x:c><x:c/>' % idx["食品"]
         + '<x:c t="s"><x:v>%d</x:v></x:c><x:c><x:v>4.2000000000000002</x:v></x:c>' % idx["3"]
         + '<x:c t="s"><x:v>%d</x:v></x:c><x:c t="s"><x:v>%d</x:v></x:c><x:c/>' % (idx["2015/9/10"], idx["总仓库"])
         + '<x:c s="2"><x:v>40795.573263888891</x:v></x:c>'
         + '<x:c t="s"><x:v>%d</x:v></x:c><x:c t="s"><x:v>%d</x:v></x:c>' % (idx["销售收入"], idx["张记"])
         + '<x:c><x:v>1234.5</x:v></x:c></x:row>'
         '</x:sheetData></x:worksheet>')
other = ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
         '<sheetData><row r="1"><c r="A1" t="s"><v>%d</v></c></row></sheetData></worksheet>' % idx["不是这一页"])
sst = ('<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
       'count="%d" uniqueCount="%d">' % (len(strings), len(strings)) + "".join(si(x) for x in strings) + '</sst>')
styles = ('<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
          '<numFmts count="1"><numFmt numFmtId="176" formatCode="yyyy/m/d\\ h:mm:ss;@"/></numFmts>'
          '<cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/>'
          '<xf numFmtId="176" applyNumberFormat="1"/></cellXfs></styleSheet>')
workbook = ('<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
            '<workbookPr date1904="1"/><sheets><sheet name="进货" sheetId="2" r:id="rId7"/>'
            '<sheet name="其他" sheetId="1" r:id="rId1"/></sheets></workbook>')
rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/data.xml"/>'
        '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
        '<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
        '</Relationships>')
root = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
        '</Relationships>')
types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
         '<Default Extension="xml" ContentType="application/xml"/>'
         '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
         '<Override PartName="/xl/worksheets/data.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
         '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
         '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
         '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
         '</Types>')
with zipfile.ZipFile("excel-shapes.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", types)
    z.writestr("_rels/.rels", root)
    z.writestr("xl/workbook.xml", workbook)
    z.writestr("xl/_rels/workbook.xml.rels", rels)
    z.writestr("xl/worksheets/sheet1.xml", other)
    z.writestr("xl/worksheets/data.xml", sheet)
    z.writestr("xl/sharedStrings.xml", sst)
    z.writestr("xl/styles.xml", styles)
