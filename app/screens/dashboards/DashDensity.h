#pragma once

#include <QWidget>

// A view whose look depends on whether the dashboard grid is dense. The nearest DashDensity above
// it calls densityChanged() when its flag flips; the view then reads DashDensity::of(this) again.
class DenseView {
public:
    virtual void densityChanged() = 0;

protected:
    ~DenseView() = default;
};

// Holds the dense flag for everything below it: true when the dashboard grid has more than one
// column, so that sections shorten their content.
class DashDensity : public QWidget {
    Q_OBJECT
public:
    explicit DashDensity(QWidget* parent = nullptr);

    bool dense() const { return m_dense; }
    // A new value reaches every DenseView below this one (and not below a nearer DashDensity);
    // the same value reaches nobody.
    void setDense(bool dense);
    // Tells the DenseViews of a subtree that was just placed below this one (and `view` itself
    // when it is one) to read the flag, since they could not see it while they stood apart.
    void adopt(QWidget* view);

    // The flag of the nearest DashDensity above `view`; false when there is none.
    static bool of(const QWidget* view);
    static DashDensity* nearest(const QWidget* view);

private:
    void tell(QWidget* view);
    void tellAll(const QList<QWidget*>& views);

    bool m_dense = false;
};
