// SPDX-License-Identifier: MIT
#pragma once

#include "ReplaySession.h"

#include <QWidget>

#include <vector>

// Balance and equity of the account bar by bar, under the chart.
class CurveWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CurveWidget(QWidget *parent = nullptr);

    void setStart(double balance);
    void append(const std::vector<CurvePoint> &points);
    void clear();
    std::size_t size() const { return m_points.size(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<CurvePoint> m_points;
    double m_start = 0;
};
