// The Excel import without its window: the targets and their fields, the header scan, the
// required columns, and the run that turns the rows of a worksheet into rows of one table.
#pragma once

#include "data/U_database.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace Workbook {
class Sheet;
}
struct MainState;

// Where an import was started from; the ledger sheets take their mode from the main window.
enum class ImportSource { Purchase, Sales, Income, Partners, Transfers };

// One field the workbook may fill: the stored column, the title under which the workbook shows
// it, and its caption in the reference sample (the title, or the column as the table spells it
// when the title is the column's own name).
struct ImportField {
    QString column;
    QString name;
    QString caption;
    U_database::ColumnType type = U_database::ColumnType::Varchar;
    int size = 0;            // characters of a varchar
    bool required = false;   // marked "(*)" in the field memo
    bool signedAmount = false; // a stored amount that may be negative (an expense)
};

// What the opener sets before the window is shown: the table the rows go into, and its fields.
struct ImportTarget {
    QString TargetTitle;        // the title of the sample workbook
    QString Table;
    QList<ImportField> Fields;  // in the order of the sample's columns
    int PartnerType = 0;        // Peotype of a partner import, else 0
    bool NegateReturns = false;
    bool LedgerImport = false;

    QStringList names() const;
};

// The target of a sheet: purchase and sales by their mode (a sheet in no mode imports goods),
// partners by the kind shown.
ImportTarget TargetFor(ImportSource source, const MainState &state);

// The select of the reference sample (EXCEL参考样式): the target's fields under their captions and
// at most one row; a goods target shows a row of its own direction.
QString SampleSQL(const ImportTarget &target);

// The line under "注意要导入的EXCEL文件中须含有以下字段名：": the fields in order, without id and
// peotype, the required ones marked "(*)".
QString FieldMemo(const QList<ImportField> &fields);

// Rows 1 to 5 are searched for the title row. A field takes the column whose title is its own
// name; only a field without one takes a column whose title shares 数量, 价格 or 日期 with it.
struct HeaderScan {
    int headerRow = 0;              // 0: no title row found
    QList<int> columnOf;            // per field (in the target's order), the column or 0
    int exactMatches = 0;
};
HeaderScan ScanHeader(const Workbook::Sheet &sheet, const QStringList &fields);

// The message of the first missing title row or required column; empty when the run may go on.
QString MissingColumnMessage(const ImportTarget &target, const HeaderScan &scan);

struct ImportOutcome {
    enum class Kind { Stopped, Aborted, Complete, Cancelled };
    Kind kind = Kind::Stopped;
    QString message;       // shown to the user
    int written = 0;
    int skipped = 0;
    QString report;        // 导入报告
    QString unknownDetail; // 未知详情
    QString failDetail;    // 失败详情
};

// Where a run stands: the gauge's position (maximum: 100 per row plus one per field), the
// workbook rows gone through and the rows stored so far.
struct ImportProgress {
    int position = 0;
    int rowsDone = 0;
    int rowsStored = 0;
};
// Told of every step; it may process window events, and false stops the run.
using ImportProgressFn = std::function<bool(const ImportProgress &)>;

// Runs the import of `sheet` into the target, `path` naming the file in the report. Every row
// of a complete run is written in one transaction together with its report row; a run that
// meets an empty key or a value its field cannot take is undone whole, and its report row is
// written on its own. A run stopped through `progress` leaves the books as they were, without
// a report row.
ImportOutcome RunImport(const Workbook::Sheet &sheet, const ImportTarget &target, const QString &path,
                        const ImportProgressFn &progress = {});

// The gauge's maximum for a sheet and a target.
int ProgressMaximum(const Workbook::Sheet &sheet, const ImportTarget &target);
