// Tests of the report designer: a bill template built from nothing, saved, reloaded and rendered;
// unique names, moving and resizing through the model and the mouse, and the question on closing.
#include "TestSupport.h"
#include "prompt/Prompt.h"
#include "report/Report.h"
#include "report/ReportDesigner.h"
#include "report/ReportPreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QtTest>

namespace {

const QString Link1 = QStringLiteral("RMDBDataSet1");
const QString Link2 = QStringLiteral("RMDBDataSet2");

template <class W> W *child(QWidget &parent, const char *name)
{
    W *w = parent.findChild<W *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no child %s", name);
    return w;
}

QStringList texts(const Report &r, int page)
{
    QStringList out;
    for (const TextBox &b : r.textBoxes(page))
        out << b.text;
    return out;
}

TextBox box(const Report &r, const QString &name)
{
    for (const TextBox &b : r.textBoxes(0))
        if (b.name == name)
            return b;
    return {};
}

struct Bills
{
    ReportDataSet head{ { QStringLiteral("单据号"), QStringLiteral("客户"), QStringLiteral("金额") } };
    ReportDataSet lines{ { QStringLiteral("单据号"), QStringLiteral("品名"), QStringLiteral("数量") } };

    Bills()
    {
        head.appendRow({ QStringLiteral("1001"), QStringLiteral("甲"), 12.5 });
        head.appendRow({ QStringLiteral("1002"), QStringLiteral("乙"), 7.5 });
        lines.appendRow({ QStringLiteral("1001"), QStringLiteral("螺丝"), 3 });
        lines.appendRow({ QStringLiteral("1002"), QStringLiteral("垫片"), 5 });
        lines.appendRow({ QStringLiteral("1001"), QStringLiteral("螺母"), 4 });
    }

    void bind(Report &r)
    {
        r.setDataSet(Link1, &head);
        r.setDataSet(Link2, &lines);
    }
};

// A saved one-band template: MasterData1 (10 mm) with Memo1 at (0, 0, 40, 6).
QString savedTemplate(const TestHome &home, const QString &name)
{
    ReportTemplate t;
    t.pages << ReportPage();
    ReportBand b;
    b.name = QStringLiteral("MasterData1");
    b.dataset = Link1;
    ReportObject o;
    o.name = QStringLiteral("Memo1");
    o.rect = QRectF(0, 0, 40, 6);
    o.text = QStringLiteral("[RMDBDataSet1.\"单据号\"]");
    b.objects << o;
    t.pages[0].bands << b;
    const QString path = home.file(name);
    t.save(path);
    return path;
}

} // namespace

class TstDesigner : public QObject
{
    Q_OBJECT

private slots:
    void billFromNothingSavedReloadedAndRendered();
    void namesAreUniqueInTheReport_data();
    void namesAreUniqueInTheReport();
    void moveAndResizeThroughModelAndPanel();
    void mouseMovesResizesAndPlaces();
    void fieldsDropIntoMemos();
    void closeAsksAboutUnsavedChanges();
    void designButtonOfThePreview();
};

void TstDesigner::billFromNothingSavedReloadedAndRendered()
{
    TestHome home;
    Bills data;
    Report r;
    data.bind(r);
    ReportDesigner d(r, { { Link1, {} }, { Link2, {} } });
    QCOMPARE(d.windowTitle(), QStringLiteral("报表设计器"));
    QCOMPARE(r.reportTemplate().pages.size(), 1);
    QVERIFY(!d.isModified()); // the blank page to start on is no change of the user's

    // A custom bill paper through the page panel.
    child<QDoubleSpinBox>(d, "Spin_paperHeight")->setValue(140);
    for (const char *m : { "Spin_marginLeft", "Spin_marginTop", "Spin_marginRight", "Spin_marginBottom" })
        child<QDoubleSpinBox>(d, m)->setValue(5);
    QCOMPARE(d.page().paper, QSizeF(210, 140));
    QVERIFY(d.isModified());

    // Bands go where they print, whatever order they are added in; data bands bind the usual links.
    const int title = d.addBand(ReportBand::ReportTitle);
    d.addBand(ReportBand::ReportSummary);
    const int master = d.addBand(ReportBand::MasterData);
    QCOMPARE(master, 1);
    const int detail = d.addBand(ReportBand::DetailData);
    QCOMPARE(detail, 2);
    const QList<ReportBand> &bands = d.page().bands;
    QCOMPARE(bands.at(master).dataset, Link1);
    QCOMPARE(bands.at(detail).dataset, Link2);
    QCOMPARE(bands.at(3).type, ReportBand::ReportSummary);
    QCOMPARE(bands.at(master).name, QStringLiteral("MasterData1"));

    // The detail band's keys through the panel; it is selected after being added.
    QCOMPARE(d.selectedBand(), detail);
    child<QComboBox>(d, "Combo_masterField")->setCurrentText(QStringLiteral("单据号"));
    child<QComboBox>(d, "Combo_detailField")->setCurrentText(QStringLiteral("单据号"));
    child<QDoubleSpinBox>(d, "Spin_bandHeight")->setValue(6);
    QCOMPARE(bands.at(detail).masterField, QStringLiteral("单据号"));
    QCOMPARE(bands.at(detail).detailField, QStringLiteral("单据号"));
    QCOMPARE(bands.at(detail).height, 6.0);
    // A wheel over a box that was not clicked into scrolls the panel and changes nothing.
    for (const char *box : { "Combo_dataset", "Combo_bandType" }) {
        QComboBox *combo = child<QComboBox>(d, box);
        combo->clearFocus();
        const QString before = combo->currentText();
        QWheelEvent wheel(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(combo, &wheel);
        QCOMPARE(combo->currentText(), before);
    }
    QCOMPARE(bands.at(detail).dataset, Link2);

    // Title: centred bold text.
    d.addObject(title, ReportObject::Memo, QRectF(0, 0, 100, 10));
    child<QPlainTextEdit>(d, "Edit_text")->setPlainText(QStringLiteral("销售单"));
    child<QComboBox>(d, "Combo_hAlign")->setCurrentIndex(1);
    child<QCheckBox>(d, "Check_bold")->setChecked(true);
    QCOMPARE(d.selectedObjectData()->name, QStringLiteral("Memo1"));

    // Master: literal text with a field put in at the editor's cursor, and a framed amount from the field list.
    d.addObject(master, ReportObject::Memo, QRectF(0, 0, 40, 8));
    auto *editor = child<QPlainTextEdit>(d, "Edit_text");
    editor->setPlainText(QStringLiteral("单号:号"));
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(3);
    editor->setTextCursor(cursor);
    d.insertField(Link1, QStringLiteral("单据号"));
    QCOMPARE(d.selectedObjectData()->text, QStringLiteral("单号:[RMDBDataSet1.\"单据号\"]号"));
    editor->setPlainText(QStringLiteral("单号:"));
    editor->moveCursor(QTextCursor::End);
    d.insertField(Link1, QStringLiteral("单据号"));
    d.addObject(master, ReportObject::Memo, QRectF(40, 0, 30, 8));
    auto *tree = child<QTreeWidget>(d, "Tree_fields");
    QTreeWidgetItem *amount = tree->topLevelItem(0)->child(2);
    QCOMPARE(amount->text(0), QStringLiteral("金额"));
    emit tree->itemDoubleClicked(amount, 0);
    child<QComboBox>(d, "Combo_numberFormat")->setCurrentText(QStringLiteral("0.00"));
    for (const char *side : { "Check_frameLeft", "Check_frameTop", "Check_frameRight", "Check_frameBottom" })
        child<QCheckBox>(d, side)->setChecked(true);
    child<QLineEdit>(d, "Edit_fill")->setText(QStringLiteral("#eeeeee"));
    emit child<QLineEdit>(d, "Edit_fill")->editingFinished();
    const ReportObject framed = *d.selectedObjectData();
    QCOMPARE(framed.text, QStringLiteral("[RMDBDataSet1.\"金额\"]"));
    QCOMPARE(framed.frames, int(ReportObject::AllSides));
    QCOMPARE(framed.numberFormat, QStringLiteral("0.00"));
    QCOMPARE(framed.fill, QColor(QStringLiteral("#eeeeee")));

    d.addObject(detail, ReportObject::Memo, QRectF(5, 0, 60, 6));
    child<QPlainTextEdit>(d, "Edit_text")->setPlainText(QStringLiteral("[RMDBDataSet2.\"品名\"] x [RMDBDataSet2.\"数量\"]"));
    d.addObject(3, ReportObject::Memo, QRectF(0, 0, 60, 6));
    child<QPlainTextEdit>(d, "Edit_text")->setPlainText(QStringLiteral("合计[Sum(RMDBDataSet1.\"金额\")]"));
    d.addObject(3, ReportObject::Line, QRectF(0, 7, 200, 0));

    // The report has no file yet: saving asks for one and adds the suffix.
    Prompt::answerNextFile(home.file(QStringLiteral("bill")));
    QVERIFY(d.save());
    QCOMPARE(r.fileName(), home.file(QStringLiteral("bill.chm")));
    QVERIFY(!d.isModified());

    Report back;
    QVERIFY(back.load(r.fileName()));
    QCOMPARE(back.reportTemplate().toXml(), r.reportTemplate().toXml());
    data.bind(back);
    back.prepare();
    QCOMPARE(back.pageCount(), 1);
    const QStringList expected{ "销售单", "单号:1001", "12.50", "螺丝 x 3", "螺母 x 4", "单号:1002", "7.50", "垫片 x 5", "合计20" };
    QCOMPARE(texts(back, 0), expected);
    QCOMPARE(box(back, QStringLiteral("Memo1")).rect, QRectF(5, 5, 100, 10));
    QCOMPARE(box(back, QStringLiteral("Memo3")).rect, QRectF(45, 20, 30, 8)); // under the 15 mm title
    QCOMPARE(back.pageSize(0), QSizeF(210, 140));

    // Preview from the designer prints with the caller's datasets; the window is answered at once.
    {
        ModalAnswerer answerer;
        d.preview();
        QCOMPARE(answerer.count(), 1);
    }
    QCOMPARE(texts(r, 0), expected);

    // A second save goes to the same file without asking.
    d.setBandHeight(title, 20);
    QVERIFY(d.save());
    QCOMPARE(ReportTemplate::load(home.file(QStringLiteral("bill.chm"))).pages.at(0).bands.at(0).height, 20.0);
    for (const Prompt::Record &rec : Prompt::records())
        QVERIFY2(rec.kind == Prompt::Kind::SaveFile, qPrintable(rec.text));
    QCOMPARE(Prompt::records().size(), 1);
}

void TstDesigner::namesAreUniqueInTheReport_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("result"); // the name afterwards
    QTest::addColumn<QString>("message");
    QTest::newRow("same band") << QStringLiteral("Memo2") << QStringLiteral("Memo3") << QStringLiteral("已被使用");
    QTest::newRow("case differs") << QStringLiteral("memo2") << QStringLiteral("Memo3") << QStringLiteral("已被使用");
    QTest::newRow("other page") << QStringLiteral("合计") << QStringLiteral("Memo3") << QStringLiteral("已被使用");
    QTest::newRow("a line's name") << QStringLiteral("Line1") << QStringLiteral("Memo3") << QStringLiteral("已被使用");
    QTest::newRow("empty") << QStringLiteral("  ") << QStringLiteral("Memo3") << QStringLiteral("不能为空");
    QTest::newRow("new name trimmed") << QStringLiteral(" 客户名 ") << QStringLiteral("客户名") << QString();
    QTest::newRow("own name in other case") << QStringLiteral("MEMO3") << QStringLiteral("MEMO3") << QString();
}

void TstDesigner::namesAreUniqueInTheReport()
{
    QFETCH(QString, wanted);
    QFETCH(QString, result);
    QFETCH(QString, message);
    TestHome home;
    Report r;
    ReportTemplate t;
    t.pages << ReportPage() << ReportPage();
    ReportBand b;
    b.name = QStringLiteral("PageFooter1");
    ReportObject total;
    total.name = QStringLiteral("合计");
    ReportObject memo1 = total;
    memo1.name = QStringLiteral("Memo1");
    b.objects << total << memo1;
    t.pages[1].bands << b;
    r.setTemplate(t);
    ReportDesigner d(r);

    // New names skip those taken anywhere in the report.
    const int band = d.addBand(ReportBand::MasterData);
    d.addObject(band, ReportObject::Line, QRectF(0, 0, 10, 0));
    d.addObject(band, ReportObject::Memo, QRectF(0, 10, 10, 5));
    QCOMPARE(d.selectedObjectData()->name, QStringLiteral("Memo2"));
    d.addObject(band, ReportObject::Memo, QRectF(0, 0, 10, 5));
    QCOMPARE(d.selectedObjectData()->name, QStringLiteral("Memo3"));
    Prompt::clearRecords();

    // Through the panel, as a user types it; a refused name shows the old one again.
    auto *edit = child<QLineEdit>(d, "Edit_name");
    edit->setText(wanted);
    emit edit->editingFinished();
    QCOMPARE(d.selectedObjectData()->name, result);
    QCOMPARE(edit->text(), result);
    if (message.isEmpty()) {
        QVERIFY(Prompt::records().isEmpty());
    } else {
        QCOMPARE(Prompt::records().size(), 1);
        QCOMPARE(Prompt::records().first().kind, Prompt::Kind::Warning);
        QVERIFY2(Prompt::lastText().contains(message), qPrintable(Prompt::lastText()));
    }
}

void TstDesigner::moveAndResizeThroughModelAndPanel()
{
    TestHome home;
    Report r;
    ReportDesigner d(r);
    const int top = d.addBand(ReportBand::PageHeader);
    const int body = d.addBand(ReportBand::MasterData);
    d.addObject(top, ReportObject::Memo, QRectF(10, 2, 30, 6));
    d.addObject(top, ReportObject::Line, QRectF(0, 9, 50, 0));
    const QList<ReportObject> &topObjects = d.page().bands.at(top).objects;

    // A rectangle set through the model shows in the panel, and the panel's fields set it back.
    d.select(top, 0);
    d.setObjectRect(top, 0, QRectF(12.5, 1, 25, 5));
    QCOMPARE(child<QDoubleSpinBox>(d, "Spin_x")->value(), 12.5);
    QCOMPARE(child<QDoubleSpinBox>(d, "Spin_width")->value(), 25.0);
    child<QDoubleSpinBox>(d, "Spin_y")->setValue(3);
    child<QDoubleSpinBox>(d, "Spin_height")->setValue(4);
    QCOMPARE(topObjects.at(0).rect, QRectF(12.5, 3, 25, 4));

    // Dragged past its corner a box turns the right way round and keeps a size to grab; a line keeps its direction.
    d.setObjectRect(top, 0, QRectF(20, 5, -15, 0));
    QCOMPARE(topObjects.at(0).rect, QRectF(5, 5, 15, 0.5));
    d.setObjectRect(top, 1, QRectF(50, 9, -50, 0));
    QCOMPARE(topObjects.at(1).rect, QRectF(50, 9, -50, 0));

    // Into another band: the selection follows, the other object's index shifts.
    d.select(top, 0);
    const int moved = d.moveObject(top, 0, body, QRectF(1, 2, 15, 6));
    QCOMPARE(moved, 0);
    QCOMPARE(d.page().bands.at(body).objects.at(0).rect, QRectF(1, 2, 15, 6));
    QCOMPARE(d.page().bands.at(body).objects.at(0).name, QStringLiteral("Memo1"));
    QCOMPARE(d.page().bands.at(top).objects.size(), 1);
    QCOMPARE(d.selectedBand(), body);
    QCOMPARE(d.selectedObject(), 0);

    // Band heights: the field and the model, never below a millimetre; deleting keeps the selection right.
    d.select(body);
    child<QDoubleSpinBox>(d, "Spin_bandHeight")->setValue(12);
    QCOMPARE(d.page().bands.at(body).height, 12.0);
    d.setBandHeight(top, 0.2);
    QCOMPARE(d.page().bands.at(top).height, 1.0);
    QCOMPARE(d.bandSceneRect(body).top(), d.page().margins.top() + 1);
    d.deleteBand(top);
    QCOMPARE(d.selectedBand(), 0);
    QCOMPARE(d.page().bands.at(0).name, QStringLiteral("MasterData1"));
    d.select(0, 0);
    d.deleteObject();
    QVERIFY(d.page().bands.at(0).objects.isEmpty());
    QCOMPARE(d.selectedObject(), -1);

    // Pages: a new one takes the paper of the current one; the last one stays.
    d.page().paper = QSizeF(241, 93);
    QCOMPARE(d.addPage(), 1);
    QCOMPARE(d.page().paper, QSizeF(241, 93));
    d.deletePage();
    d.deletePage();
    QCOMPARE(d.reportTemplate().pages.size(), 1);
    QCOMPARE(Prompt::lastText(), QStringLiteral("报表至少要有一页。"));
}

void TstDesigner::mouseMovesResizesAndPlaces()
{
    TestHome home;
    Report r;
    ReportDesigner d(r);
    const int header = d.addBand(ReportBand::PageHeader);
    const int body = d.addBand(ReportBand::MasterData);
    d.addObject(header, ReportObject::Memo, QRectF(10, 2, 30, 6));
    d.show();
    d.updateCanvas();
    QGraphicsView *view = d.canvas();
    QWidget *vp = view->viewport();
    const double px = 96 / 25.4; // pixels to the millimetre at 100%
    auto at = [&](int band, QPointF mm) { return view->mapFromScene(d.bandSceneRect(band).topLeft() + mm); };
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(vp, Qt::LeftButton, {}, from);
        QTest::mouseMove(vp, (from + to) / 2);
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, to);
        d.updateCanvas();
    };
    const QList<ReportObject> *headerObjects = &d.page().bands.at(header).objects;

    // Moving snaps to half millimetres.
    QPoint from = at(header, QPointF(20, 5));
    drag(from, from + QPoint(qRound(10 * px), qRound(1 * px)));
    QCOMPARE(headerObjects->at(0).rect, QRectF(20, 3, 30, 6));
    QCOMPARE(d.selectedObject(), 0);

    // The lower right corner resizes.
    from = at(header, QPointF(50, 9));
    drag(from, from + QPoint(qRound(-5 * px), qRound(2 * px)));
    QCOMPARE(headerObjects->at(0).rect, QRectF(20, 3, 25, 8));

    // Dropped lower down, the memo moves into the data band.
    from = at(header, QPointF(30, 5));
    drag(from, at(body, QPointF(30, 4)));
    QVERIFY(d.page().bands.at(header).objects.isEmpty());
    QCOMPARE(d.page().bands.at(body).objects.at(0).rect, QRectF(20, 2, 25, 8));

    // The band's lower edge drags its height.
    const double height = d.page().bands.at(body).height;
    from = at(body, QPointF(100, height));
    drag(from, from + QPoint(0, qRound(5 * px)));
    QCOMPARE(d.page().bands.at(body).height, height + 5);

    // With a kind chosen, a drag on a band places that object and the tool returns to selecting.
    d.setPlacing(ReportObject::Rect);
    drag(at(header, QPointF(5, 1)), at(header, QPointF(25, 6)));
    QCOMPARE(d.placing(), -1);
    QCOMPARE(d.page().bands.at(header).objects.size(), 1);
    QCOMPARE(d.page().bands.at(header).objects.at(0).kind, ReportObject::Rect);
    QCOMPARE(d.page().bands.at(header).objects.at(0).rect, QRectF(5, 1, 20, 5));
    QCOMPARE(d.page().bands.at(header).objects.at(0).name, QStringLiteral("Rect1"));
    QVERIFY(child<QPushButton>(d, "Button_toolSelect")->isChecked());

    // A click on an empty band spot selects the band alone.
    QTest::mouseClick(vp, Qt::LeftButton, {}, at(header, QPointF(150, 3)));
    QCOMPARE(d.selectedBand(), header);
    QCOMPARE(d.selectedObject(), -1);
}

void TstDesigner::fieldsDropIntoMemos()
{
    TestHome home;
    Bills data;
    Report r;
    data.bind(r);
    ReportDesigner d(r); // no links given: the bound sets
    auto *tree = child<QTreeWidget>(d, "Tree_fields");
    QCOMPARE(tree->topLevelItemCount(), 2);
    QCOMPARE(tree->topLevelItem(1)->text(0), Link2);
    QCOMPARE(tree->topLevelItem(1)->childCount(), 3);

    // The drag out of the list carries the reference.
    const QModelIndex qty = tree->model()->index(2, 0, tree->model()->index(1, 0));
    std::unique_ptr<QMimeData> mime(tree->model()->mimeData({ qty }));
    QVERIFY(mime);
    QCOMPARE(mime->text(), QStringLiteral("[RMDBDataSet2.\"数量\"]"));

    const int band = d.addBand(ReportBand::DetailData);
    d.addObject(band, ReportObject::Memo, QRectF(0, 0, 40, 6));
    d.addObject(band, ReportObject::Picture, QRectF(60, 0, 10, 6));
    d.show();
    d.updateCanvas();
    QGraphicsView *view = d.canvas();
    auto dropAt = [&](QPointF mm) {
        const QPoint p = view->mapFromScene(d.bandSceneRect(band).topLeft() + mm);
        QDragEnterEvent enter(p, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(p, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &move);
        QDropEvent drop(QPointF(p), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &drop);
        d.updateCanvas();
    };
    const QList<ReportObject> *objects = &d.page().bands.at(band).objects;

    // On a memo it goes into the text; on free space it becomes a new memo there.
    d.select(band, 1);
    dropAt(QPointF(5, 3));
    QCOMPARE(objects->at(0).text, mime->text());
    QCOMPARE(d.selectedObject(), 0);
    dropAt(QPointF(100, 2));
    QCOMPARE(objects->size(), 3);
    QCOMPARE(objects->at(2).text, mime->text());
    QCOMPARE(objects->at(2).rect.topLeft(), QPointF(100, 2));

    // Nothing to put a field into: a message, nothing changed.
    d.select(band, 1);
    Prompt::clearRecords();
    const QByteArray before = r.reportTemplate().toXml();
    d.insertField(Link1, QStringLiteral("客户"));
    QCOMPARE(r.reportTemplate().toXml(), before);
    QCOMPARE(Prompt::lastText(), QStringLiteral("请先选择一个文本对象。"));
}

void TstDesigner::closeAsksAboutUnsavedChanges()
{
    TestHome home;
    const QString path = savedTemplate(home, QStringLiteral("XSDJ.chm"));
    const QByteArray original = ReportTemplate::load(path).toXml();
    const QString question = QStringLiteral("是否保存对模板的修改？");
    Report r;
    QVERIFY(r.load(path));

    {
        // Nothing changed: no question.
        ReportDesigner d(r);
        d.show();
        d.select(0, 0);
        d.reject();
        QVERIFY(!d.isVisible());
        QVERIFY(Prompt::records().isEmpty());
    }
    {
        // "No" puts the template back as it was; the window's own close button asks the same.
        ReportDesigner d(r);
        d.show();
        d.setBandHeight(0, 30);
        d.addBand(ReportBand::ReportTitle);
        Prompt::answerNext(false);
        d.close();
        QVERIFY(!d.isVisible());
        QCOMPARE(Prompt::lastText(), question);
        QCOMPARE(r.reportTemplate().toXml(), original);
    }
    {
        // The file cannot be written: the error shows and the window stays with the changes; then "No".
        const QString moved = home.file(QStringLiteral("gone/XSDJ.chm"));
        QDir().mkdir(home.file(QStringLiteral("gone")));
        r.save(moved);
        QDir(home.file(QStringLiteral("gone"))).removeRecursively();
        ReportDesigner d(r);
        d.show();
        d.setBandHeight(0, 30);
        Prompt::clearRecords();
        Prompt::answerNext(true);
        d.reject();
        QVERIFY(d.isVisible());
        QCOMPARE(Prompt::records().size(), 2);
        QCOMPARE(Prompt::records().last().kind, Prompt::Kind::Error);
        QCOMPARE(r.reportTemplate().pages.at(0).bands.at(0).height, 30.0);
        Prompt::answerNext(false);
        d.reject();
        QVERIFY(!d.isVisible());
        r.save(path);
    }
    {
        // "Yes" saves to the report's own file.
        ReportDesigner d(r);
        d.show();
        d.setBandHeight(0, 25);
        Prompt::answerNext(true);
        d.reject();
        QVERIFY(!d.isVisible());
        QCOMPARE(ReportTemplate::load(path).pages.at(0).bands.at(0).height, 25.0);
        QCOMPARE(r.reportTemplate().toXml(), ReportTemplate::load(path).toXml());
    }
}

void TstDesigner::designButtonOfThePreview()
{
    TestHome home;
    const QString path = savedTemplate(home, QStringLiteral("XSDJ.chm"));
    Bills data;
    Report r;
    QVERIFY(r.load(path));
    data.bind(r);
    ReportPreview preview(r);
    QTRY_VERIFY(r.prepared());
    QCOMPARE(texts(r, 0), (QStringList{ "1001", "1002" }));
    preview.setDesignHandler(ReportDesigner::designHandler(r, {}, &preview));

    // The designer opens modally; it changes the memo and is closed with a save.
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, [&] {
        auto *d = qobject_cast<ReportDesigner *>(QApplication::activeModalWidget());
        if (!d)
            return;
        poll.stop();
        seen = true;
        d->select(0, 0);
        d->insertField(Link1, QStringLiteral("客户"));
        Prompt::answerNext(true);
        d->reject();
    });
    poll.start();
    child<QPushButton>(preview, "Button_design")->click();
    QVERIFY(seen);
    // The preview prepares again, so the change shows at once.
    QCOMPARE(texts(r, 0), (QStringList{ "1001甲", "1002乙" }));
    QCOMPARE(ReportTemplate::load(path).findObject(QStringLiteral("Memo1"))->text, QStringLiteral("[RMDBDataSet1.\"单据号\"][RMDBDataSet1.\"客户\"]"));
}

QTEST_MAIN(TstDesigner)
#include "tst_designer.moc"
