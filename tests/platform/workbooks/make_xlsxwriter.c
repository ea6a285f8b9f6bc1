/* Makes xlsxwriter.xlsx (shared strings) and xlsxwriter-constant.xlsx (inline strings, as the
   program's own export writes) with the sheet of make_writers.py; see there. */
#include <xlsxwriter.h>

/* Builds one test workbook with libxlsxwriter and saves it under the given name, with
   constant_memory switched on or off by the flag. The first sheet holds a title in row 0, thirteen
   headers in row 1 and two data rows that mix strings, numbers, numeric text, date text and
   formatted date-time cells. A second sheet is added at the end. Cells go in strictly by row,
   because in constant_memory mode libxlsxwriter writes each row out once a later row starts, and
   later writes to earlier rows are lost. */
static void make(const char *file, int constant)
{
    static const char *titles[] = { "商品编码", "商品名称", "商品大类", "商品规格", "进货数量", "进货单价", "进货日期",
                                    "仓库", "备注", "日期", "活动名称", "往来单位", "金额" };
    /* The designated initializer leaves every other option zero, so the flag only picks between a
       shared string table and inline strings. */
    lxw_workbook_options options = { .constant_memory = constant };
    lxw_workbook *wb = workbook_new_opt(file, &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "进货");
    lxw_format *day = workbook_add_format(wb);
    format_set_num_format(day, "yyyy-mm-dd");
    lxw_format *moment = workbook_add_format(wb);
    format_set_num_format(moment, "yyyy-mm-dd hh:mm:ss");
    worksheet_write_string(ws, 0, 0, "进货与收支", NULL);
    for (int c = 0; c < 13; ++c)
        worksheet_write_string(ws, 1, c, titles[c], NULL);
    /* d1 has no time part and is shown through the day format, while d2 carries a time and gets
       the date-time format. */
    lxw_datetime d1 = { 2015, 9, 8, 0, 0, 0 }, d2 = { 2015, 9, 10, 13, 45, 30 };
    /* This code is written as a string so its leading zeros survive, unlike row 3's code, which is
       stored as a plain number. */
    worksheet_write_string(ws, 2, 0, "001234", NULL);
    worksheet_write_string(ws, 2, 1, "铅笔", NULL);
    worksheet_write_string(ws, 2, 2, "文具", NULL);
    worksheet_write_string(ws, 2, 3, "HB", NULL);
    worksheet_write_number(ws, 2, 4, 10, NULL);
    worksheet_write_number(ws, 2, 5, 1.5, NULL);
    worksheet_write_datetime(ws, 2, 6, &d1, day);
    worksheet_write_string(ws, 2, 7, "分店", NULL);
    worksheet_write_string(ws, 2, 8, "O'Brien 送", NULL);
    worksheet_write_datetime(ws, 2, 9, &d1, day);
    worksheet_write_string(ws, 2, 10, "房租", NULL);
    worksheet_write_string(ws, 2, 11, "物业", NULL);
    worksheet_write_number(ws, 2, 12, -50, NULL);
    worksheet_write_number(ws, 3, 0, 6901234567890.0, NULL);
    worksheet_write_string(ws, 3, 1, "牛奶", NULL);
    worksheet_write_string(ws, 3, 2, "食品", NULL);
    /* The quantity and the date in this row are text, not a number and a date serial. */
    worksheet_write_string(ws, 3, 4, "3", NULL);
    worksheet_write_number(ws, 3, 5, 4.2, NULL);
    worksheet_write_string(ws, 3, 6, "2015/9/10", NULL);
    worksheet_write_string(ws, 3, 7, "总仓库", NULL);
    worksheet_write_datetime(ws, 3, 9, &d2, moment);
    worksheet_write_string(ws, 3, 10, "销售收入", NULL);
    worksheet_write_string(ws, 3, 11, "张记", NULL);
    worksheet_write_number(ws, 3, 12, 1234.5, NULL);
    /* The second sheet is only filled after the first sheet is finished, which keeps the row order
       that constant_memory needs. */
    worksheet_write_string(workbook_add_worksheet(wb, "其他"), 0, 0, "不是这一页", NULL);
    workbook_close(wb);
}

/* Both files are written to the current directory. */
int main(void)
{
    make("xlsxwriter.xlsx", 0);
    make("xlsxwriter-constant.xlsx", 1);
    return 0;
}
