// SPDX-License-Identifier: MIT
#pragma once

#include "replay/ReplaySession.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace korvel::tester {

// Balance and equity of the account bar by bar, under the chart.
class CurveWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CurveWidget(QWidget *parent = nullptr);

    void setStart(double balance);
    void append(const std::vector<CurvePoint> &points);
    // The account as it stands now, drawn after the last completed bar: a close made while
    // the replay rests shows at once, not with the next bar.
    void setCurrent(double balance, double equity);
    void clear();
    std::size_t size() const { return m_points.size(); }
    // The balance and equity labelled at the right: the current ones once told.
    std::optional<CurvePoint> latest() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Whether the current account is drawn after the completed bars: when it differs from
    // the last bar's.
    bool currentShown() const;

    std::vector<CurvePoint> m_points;
    std::optional<CurvePoint> m_current;
    double m_start = 0;
};

} // namespace korvel::tester
