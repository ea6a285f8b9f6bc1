// The designer window of a report: pages, bands and objects edited on a page canvas, a property
// panel, the fields of the bound datasets, preview, and save to the template's own file.
#pragma once

#include "report/ReportTemplate.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

class QGraphicsView;
class QGroupBox;
class QLineEdit;
class QScrollArea;
class Report;

class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    // A dataset link offered in the field list; empty fields: those of the set bound to the report.
    struct Link {
        QString name;
        QStringList fields;
    };

    // Edits the report's template in place; closing without saving puts the template back as it was.
    // No links: the bound sets among the bands' links and RMDBDataSet1/2. The report must outlive the window.
    explicit ReportDesigner(Report &report, const QList<Link> &links = {}, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    // A handler for ReportPreview::setDesignHandler that runs the designer modally.
    static std::function<void()> designHandler(Report &report, const QList<Link> &links = {}, QWidget *parent = nullptr);
    // [RMDBDataSet1."字段"]
    static QString fieldReference(const QString &link, const QString &field);

    Report &report() { return m_report; }
    ReportTemplate &reportTemplate();
    bool isModified() const;

    // Pages; the report keeps at least one.
    int currentPage() const { return m_page; }
    ReportPage &page();
    void setCurrentPage(int page);
    int addPage(); // with the current page's paper and margins; becomes current
    void deletePage();

    // Bands of the current page by index. A new band goes where its type prints and is selected.
    int addBand(ReportBand::Type type);
    void deleteBand(int band);
    void setBandHeight(int band, double height);
    void bindBand(int band, const QString &link, const QString &masterField = QString(), const QString &detailField = QString());
    bool renameBand(int band, const QString &name); // refuses an empty or taken name with a message

    // Objects of a band by index; rectangles are millimetres from the band's top-left corner.
    int addObject(int band, ReportObject::Kind kind, const QRectF &rect); // named and selected
    void deleteObject();                                                 // the selected one
    void setObjectRect(int band, int object, const QRectF &rect);
    // Moves an object, into another band when toBand differs; the object's new index there.
    int moveObject(int band, int object, int toBand, const QRectF &rect);
    bool renameObject(const QString &name); // the selected one; refuses an empty or taken name with a message
    // Inserts a field reference (or any text) into the selected memo at the editor's cursor.
    void insertField(const QString &link, const QString &field);
    void insertText(const QString &text);

    void select(int band, int object = -1);
    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    ReportObject *selectedObjectData();
    // The kind that a press on a band places next; -1 selects and moves.
    void setPlacing(int kind);
    int placing() const { return m_placing; }

    QGraphicsView *canvas() const;
    QRectF bandSceneRect(int band) const; // where a band of the current page lies on the canvas
    int bandAt(double sceneY) const;      // the band at that height, the first or last outside; -1 when none
    void updateCanvas();                  // rebuilds the canvas now (it otherwise follows each change)
    void scheduleCanvas();

    // Saves to the report's file, asking for a name when it has none. Errors go to the error box.
    bool save();
    void preview();
    // Asks whether to save unsaved changes; false keeps the window open.
    bool maybeClose();
    void reject() override;

private:
    struct Widgets;
    void buildWindow();
    void buildToolRows();
    void buildFieldList();
    void buildCanvas();
    QScrollArea *buildPropertyPanel();
    QGroupBox *buildPagePanel();
    QGroupBox *buildBandPanel();
    QGroupBox *buildObjectPanel();
    void arrangeWindow(QScrollArea *panel);
    void connectToolRows();
    void connectPagePanel();
    void connectBandPanel();
    void connectObjectPanel();
    void connectColorEdit(QLineEdit *edit, bool fill);
    void loadPanel();
    void markSelection();
    void changed(bool reloadPanel = true);
    ReportBand *band(int index);
    QString uniqueObjectName(const QString &stem) const;
    QString uniqueBandName(const QString &stem) const;
    void editObject(const std::function<void(ReportObject &)> &edit);
    void editBand(const std::function<void(ReportBand &)> &edit);
    void editPage(const std::function<void(ReportPage &)> &edit);
    void loadImage();

    Report &m_report;
    QList<Link> m_links;
    ReportTemplate m_original; // put back when the changes are not saved
    QByteArray m_savedXml;
    int m_page = 0;
    int m_band = -1;
    int m_object = -1;
    int m_placing = -1;
    bool m_loading = false;
    bool m_canvasQueued = false;
    std::unique_ptr<Widgets> w;
};
