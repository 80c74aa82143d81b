// SPDX-License-Identifier: MIT
#include "window/IndicatorsMenu.h"

#include "window/ChartWidget.h"

#include <QInputDialog>
#include <QMainWindow>
#include <QMenuBar>

#include <optional>

namespace korvel::tester {

namespace {

// The period (and for the bands the deviations) of an indicator, asked over `parent`;
// nullopt when the trader cancels.
std::optional<Indicators::Settings> askSettings(QWidget *parent, const QString &title, Indicators::Settings settings)
{
    // Stays false unless a dialog is accepted, and both dialogs write to it.
    bool ok = false;
    settings.period = QInputDialog::getInt(
        parent, title, QObject::tr("Period (candles):"), settings.period, 1, Indicators::maxPeriod, 1, &ok);
    // The second question comes only after an accepted period, and only for the bands. It
    // overwrites the same flag, so cancelling here drops the period just typed as well.
    if (ok && settings.kind == Indicators::Kind::Bollinger)
        settings.deviations = QInputDialog::getDouble(parent, title, QObject::tr("Standard deviations:"),
            settings.deviations, 0.1, Indicators::maxDeviations, 1, &ok, {}, 0.1);
    if (!ok)
        return std::nullopt;
    return settings;
}

} // namespace

void addIndicatorsMenu(QMainWindow *window, ChartWidget *chart, std::function<void()> changed)
{
    QMenu *indicators = window->menuBar()->addMenu(QObject::tr("&Indicators"));
    // The titles are only marked for translation here; the loop below translates them when it
    // builds the actions. The number is the period its dialog starts from.
    const struct
    {
        Indicators::Kind kind;
        const char *title;
        int period;
    } offered[] = {
        { Indicators::Kind::Sma, QT_TR_NOOP("Moving average (SMA)…"), 20 },
        { Indicators::Kind::Ema, QT_TR_NOOP("Exponential moving average (EMA)…"), 20 },
        { Indicators::Kind::Bollinger, QT_TR_NOOP("Bollinger bands…"), 20 },
        { Indicators::Kind::Atr, QT_TR_NOOP("Average true range (ATR)…"), 14 },
        { Indicators::Kind::Rsi, QT_TR_NOOP("Relative strength index (RSI)…"), 14 },
    };
    for (const auto &item : offered) {
        const QString title = QObject::tr(item.title);
        // The captures are copies, since the loop variable and this function's parameters are gone
        // by the time the trader clicks. The chart is the context object, so the connection ends
        // with it.
        indicators->addAction(title, chart, [window, chart, changed, item, title] {
            if (const auto settings = askSettings(window, title, { item.kind, item.period, 2 })) {
                // The chart is updated before the callback runs, so whatever the callback reads
                // from the chart is the new list.
                chart->addIndicator(*settings);
                changed();
            }
        });
    }
    // The indicators on the chart, each reopened in its dialog to change its settings.
    QMenu *edit = indicators->addMenu(QObject::tr("&Edit"));
    // The submenu is rebuilt each time its parent is about to open, so its names and indexes
    // follow what the chart holds then.
    QObject::connect(indicators, &QMenu::aboutToShow, chart, [window, chart, changed, edit] {
        edit->clear();
        const std::vector<Indicators::Settings> &shown = chart->indicators();
        edit->setEnabled(!shown.empty());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const QString name = QString::fromStdString(Indicators::label(shown[i]));
            edit->addAction(name + QStringLiteral("…"), chart, [window, chart, changed, i, name] {
                // The index dates from when the menu was built. With three indicators then and two
                // now, index 2 meets size 2 and nothing is edited.
                if (i >= chart->indicators().size())
                    return;
                // The dialog starts from the settings the chart has now, not from those read when
                // the menu was built.
                if (const auto settings = askSettings(window, name, chart->indicators()[i])) {
                    chart->setIndicator(i, *settings);
                    changed();
                }
            });
        }
    });
    indicators->addSeparator();
    indicators->addAction(QObject::tr("Remove all"), chart, [chart, changed] {
        chart->clearIndicators();
        changed();
    });
}

} // namespace korvel::tester
