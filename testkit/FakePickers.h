// A picker registered for a test's life under a class name: it answers as told and records
// what the wrapper gave it.
#pragma once

#include "lists/Pickers.h"

#include <functional>
#include <memory>

namespace testkit {

struct FakePicker : Pickers::Picker {
    bool ok = false;
    QVariantMap result;
    std::function<void(Pickers::Request&)> act;
    Pickers::Request* request = nullptr;
    bool Run() override
    {
        if (act)
            act(*request);
        return ok;
    }
    QVariantMap Result() const override { return result; }
};

class PickerScript {
public:
    explicit PickerScript(QString className) : name_(std::move(className))
    {
        Pickers::Register(name_, [this](QWidget*, Pickers::Request& request) {
            ++runs;
            args = request.args;
            auto p = std::make_unique<FakePicker>();
            p->ok = ok;
            p->result = result;
            p->act = act;
            p->request = &request;
            return p;
        });
    }
    ~PickerScript() { Pickers::Unregister(name_); }
    PickerScript(const PickerScript&) = delete;
    PickerScript& operator=(const PickerScript&) = delete;
    bool ok = true;
    QVariantMap result;
    std::function<void(Pickers::Request&)> act;
    QVariantMap args;
    int runs = 0;

private:
    QString name_;
};

}  // namespace testkit
