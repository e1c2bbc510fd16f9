#pragma once
#include "model/model_container.h"
#include <QTemporaryDir>
#include <memory>

namespace quillet::test {

// A real store on a fresh temporary file: open() in a test's init(), close() in its cleanup().
class StoreFixture {
public:
    void open() {
        dir_ = std::make_unique<QTemporaryDir>();
        container_ =
            std::make_unique<ModelContainer>(dir_->filePath(QStringLiteral("Fernly.store")));
    }
    void close() {
        container_.reset();
        dir_.reset();
    }
    ModelContext& context() { return container_->mainContext(); }
    const QString& path() const { return container_->path(); }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ModelContainer> container_;
};

} // namespace quillet::test
