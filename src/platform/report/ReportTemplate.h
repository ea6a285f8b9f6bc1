// A report template: pages of named bands holding memos, lines, rectangles, pictures and
// barcodes, kept in files of our own XML format (the .chm names of the program stay).
#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Every length of a template is in millimetres.
struct ReportObject
{
    enum Kind { Memo, Line, Rect, Picture, Barcode };
    enum Frame { LeftSide = 1, TopSide = 2, RightSide = 4, BottomSide = 8, AllSides = 15 };

    Kind kind = Memo;
    QString name;               // unique in the report for memos
    QRectF rect;                // x from the left margin, y from the top of the band; a line runs from topLeft to bottomRight
    QString text;               // memo lines joined by '\n'; barcode data; both may hold [expressions]
    QString fontFamily = QStringLiteral("WenQuanYi Zen Hei");
    double fontSize = 10;       // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wordWrap = true;
    int frames = 0;             // Frame sides; a rectangle object always draws all four
    double frameWidth = 0.2;
    QColor color = Qt::black;   // text and line colour
    QColor fill;                // invalid: no fill
    QString numberFormat;       // e.g. "0.00" or "#,##0.00"; empty: the shortest text
    QString dateFormat;         // e.g. "yyyy-MM-dd"
    QByteArray image;           // PNG or JPEG bytes of a picture
    bool number = false;        // a memo as placed on a page: its text is one number (never saved)
};

struct ReportBand
{
    enum Type {
        ReportTitle, PageHeader, ColumnHeader, MasterData, DetailHeader, DetailData, DetailFooter,
        MasterFooter, GroupHeader, GroupFooter, PageFooter, ReportSummary
    };

    QString name;
    Type type = MasterData;
    double height = 10;
    bool stretch = false;          // grows to the text of its word-wrapping memos
    bool newPage = false;          // a new page starts after the band (not after the last one)
    bool printOnEveryPage = false; // column, detail and group headers repeated at the top of each page
    QString dataset;               // link name of a data band ("RMDBDataSet1")
    QString masterField;           // detail bands: the master's key field ...
    QString detailField;           // ... equals this field of the detail row; empty: the dataset's own link
    QString condition;             // group header: an expression; a new group starts when its value changes
    QList<ReportObject> objects;

    static QString typeName(Type type);
    static bool typeFromName(const QString &name, Type *type);
};

struct ReportPage
{
    QSizeF paper = QSizeF(210, 297); // portrait width and height
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins = QMarginsF(10, 10, 10, 10);
    QList<ReportBand> bands;

    QSizeF size() const; // as printed, after the orientation
    QPageLayout layout() const;
    void setLayout(const QPageLayout &layout);
};

class ReportTemplate
{
public:
    QList<ReportPage> pages;

    bool isEmpty() const { return pages.isEmpty(); }
    // Reads a template; throws FileError when the file cannot be read or is not a template.
    static ReportTemplate load(const QString &path);
    // Writes the whole file or nothing; throws FileError.
    void save(const QString &path) const;
    QByteArray toXml() const;
    static ReportTemplate fromXml(const QByteArray &xml, QString *error = nullptr); // empty on error

    // Searches every page and band; null when no object has that name.
    ReportObject *findObject(const QString &name);
    const ReportObject *findObject(const QString &name) const;
    ReportBand *findBand(const QString &name);
};
