#pragma once
#include <QMainWindow>

namespace quillet {

class ModelContext;

// The main window: default 1180 × 780, at least 900 × 600; its content reads the store through
// the context it is given (replaced live when the store is switched).
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(ModelContext& context, QWidget* parent = nullptr);

    ModelContext& context() const { return *context_; }

public slots:
    void setContext(quillet::ModelContext& context);

signals:
    void settingsRequested();
    void contextReplaced(quillet::ModelContext& context);

private:
    ModelContext* context_;
};

} // namespace quillet
