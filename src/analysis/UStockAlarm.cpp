// The stock alarm of the stock sheets.
#include "analysis/UStockAlarm.h"

#include "grid/DataGrid.h"
#include "keys/FocusHooks.h"
#include "keys/KeyPanel.h"
#include "prompt/Guard.h"
#include "prompt/Prompt.h"
#include "shell/SheetHost.h"
#include "text/NumberText.h"
#include "widgets/Forms.h"

#include <QCheckBox>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>


using Forms::named;

StockAlarm::StockAlarm(SheetHost &host, QWidget *toolBar, DataGrid *grid, const Setup &setup)
    : QObject(toolBar), m_host(host), m_grid(grid), m_setup(setup)
{
    check = named(new QCheckBox(QStringLiteral("是否设置库存报警数量"), toolBar), QString::fromLatin1(setup.checkName));
    panel = named(new QWidget(toolBar), QString::fromLatin1(setup.panelName));
    count = named(new QLineEdit(QStringLiteral("1"), panel), QString::fromLatin1(setup.countName));
    count->setMaximumWidth(60);
    new AmountFilter(count);
    // The panel keeps its own width, so its caption stays beside the box however wide the tool bar.
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(QStringLiteral("当库存数量小于"), panel);
    caption->setBuddy(count);
    layout->addWidget(caption);
    layout->addWidget(count);
    layout->addWidget(new QLabel(QStringLiteral("时，商品记录将显示红色报警"), panel));

    Guard::connect(check, &QCheckBox::clicked, this, [this] { click(); });
    Guard::connect(count, &QLineEdit::textChanged, this, [this] { countChange(); });
    FocusHooks::onExit(count, Guard::guarded([this] { countExit(); }));

    grid->setCellColor([this](int row, const QString &field) { return alarmed(row, field) ? QColor(Qt::red) : QColor(); });
    connect(grid, &DataGrid::loaded, this, [this] { m_hasStock = m_grid->fields().contains(m_setup.stockField); });
}

void StockAlarm::fromSettings()
{
    const IniFile &ini = m_host.settings();
    check->setChecked(Usettings::read(ini, m_setup.on));
    click();
    count->setText(Usettings::read(ini, m_setup.threshold));
}

void StockAlarm::click()
{
    panel->setEnabled(check->isChecked());
    // The control's own state goes back, also into a file that does not exist yet.
    Usettings::writeBack(m_host.settings(), m_setup.on, check->isChecked());
    m_grid->view()->viewport()->update();
}

namespace {
const QString NotNumber = QStringLiteral("库存报警数量输入有误,应为数字！");
}

void StockAlarm::countChange()
{
    const QString text = count->text().trimmed();
    double v = 0;
    const QString refusal = NumberText::amountRefusal(text, &v, QStringLiteral("库存报警数量"), NotNumber);
    const bool ok = refusal.isEmpty();
    // Read by the amount boxes' rule; the refusal waits while the text may still become a number,
    // and is a tip at the box, so that the next key still goes into it.
    if (!text.isEmpty() && !ok) {
        if (!NumberText::amountPrefix(text))
            Prompt::tip(count, refusal);
        return;
    }
    Prompt::clearTip(count);
    Usettings::writeBack(m_host.settings(), m_setup.threshold, text);
    // Parsed once here: an empty box keeps the last number for the painting.
    if (ok)
        m_threshold = v;
    if (check->isChecked())
        m_grid->view()->viewport()->update();
}

void StockAlarm::countExit()
{
    if (count->text().isEmpty())
        count->setText(QStringLiteral("1"));
    else if (NumberText::parseAmount(count->text(), nullptr) == NumberText::Amount::NotNumber)
        Prompt::tip(count, NotNumber);
}

bool StockAlarm::alarmed(int row, const QString &field) const
{
    if (!m_hasStock || !check->isChecked() || !m_setup.paintedFields.contains(field))
        return false;
    return m_threshold > m_grid->value(row, m_setup.stockField).toDouble();
}
