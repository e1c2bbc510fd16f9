#pragma once
#include "presentation/overview_figures.h"
#include <QWidget>

class QBarCategoryAxis;
class QBarSet;
class QChart;
class QChartView;
class QValueAxis;

namespace quillet {

class Tween;

// "By day": for each work day of a week a stacked bar, the done tasks (accent) at the bottom
// and the open ones (hairline) on top, at half the width of the day's band, with a legend under
// it. Off screen every bar is 0 high; the bars grow and shrink along the spring.
class ByDayChart : public QWidget {
    Q_OBJECT
public:
    explicit ByDayChart(QWidget* parent = nullptr);

    // Shows the records (one category per record, named by its abbreviated weekday); the bars
    // move to their counts, or to 0 when `shown` is false, over `duration` ms.
    void set(const std::vector<DayRecord>& records, bool shown, int duration);

    // The records last set, whatever the bars show now.
    const std::vector<DayRecord>& records() const { return records_; }
    QStringList categories() const;
    // The heights drawn now, per category.
    std::vector<double> doneValues() const;
    std::vector<double> openValues() const;
    QColor doneColor() const;
    QColor openColor() const;
    // The y axis: its top and the values it marks.
    double axisTop() const;
    double axisStep() const;
    QChartView* chartView() const { return view_; }
    bool isMoving() const;

    // The step of an axis that should mark about three values from 0 up to `top`: the smallest
    // of 1, 2, 5, 10, 20, 50 … that reaches `top` in two steps.
    static double axisStepFor(double top);

private:
    void draw(const std::vector<double>& values);
    void applyColors();

    QChart* chart_;
    QChartView* view_;
    QBarSet* done_;
    QBarSet* open_;
    QBarCategoryAxis* xAxis_;
    QValueAxis* yAxis_;
    Tween* tween_;
    std::vector<DayRecord> records_;
};

} // namespace quillet
