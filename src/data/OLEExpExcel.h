// The Excel export: the rows of a statement or the shown columns of a grid written into a new
// .xlsx workbook under title lines and a header block, which the desktop's spreadsheet program
// then opens.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

class DataGrid;

// A header or footer block: three lists of lines in columns 1, 3 and 5.
struct TPageColontitle {
    QStringList LeftText;
    QStringList CenterText;
    QStringList RightText;
    QFont Font;
    void Assign(const TPageColontitle &other) { *this = other; }
};

// Fields that an export of a statement leaves out (compared with their case).
bool IsSkippedExportField(const QString &name);
// Fields whose values an export writes as text, so codes, telephone and bill numbers keep their
// zeros and digits: the one rule, which the books hand to the report's export when they open.
bool IsTextExportField(const QString &name);

class TOLEExcel
{
public:
    TOLEExcel();

    QFont TitleFont;
    QFont CellFont;
    bool Visible = false;     // the written workbook is opened with the desktop's spreadsheet program
    bool IgnoreFont = true;
    TPageColontitle PageHeader;
    TPageColontitle PageFooter;
    QStringList Title;
    QString FileName;         // where the workbook goes; a new file in the export folder when empty

    // Chooses the workbook's folder. False, after a message, when no file can be written there.
    // The file is named after the first title line when the export writes it.
    bool Connect();
    bool connected() const { return m_connected; }

    // Each writes one workbook and, when Visible, opens it. False after a message when it could
    // not be written or opened; nothing happens before Connect.
    bool ExportDataSet(const QString &sql, const QVariantList &values = {});
    bool ExportGrid(const DataGrid &grid);

    // The file of the last export.
    QString writtenFile() const { return m_file; }

    // For tests: workbooks go into `folder` and are handed to `opened` instead of the desktop's
    // program. An empty folder switches back.
    static void setTestHook(const QString &folder, std::function<void(const QString &file)> opened);

private:
    // The file the export writes: FileName, else a new one in the folder named after the title.
    QString target();

    bool m_connected = false;
    QString m_folder;
    QString m_file;
};

// The exports of the list windows: a workbook titled `title`, opened as soon as it is written.
// The rows of a statement, or of a grid as it shows them.
void ShowRowsInExcel(const QString &title, const QString &sql, const QVariantList &values = {});
void ShowGridInExcel(const QString &title, const DataGrid &grid);
