#pragma once
// Dialogs answered from a script, for the widget tests: messages and opened targets are
// recorded, choices come from queues, and a modal dialog is handed to a function that acts on it
// instead of blocking.

#include "frontend/controls/Dialogs.h"

#include <QDialog>

#include <deque>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

// Test failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace quillbox::testing {

class ScriptedDialogs : public Dialogs {
public:
    std::vector<QString> messages;
    std::vector<QString> questions;
    std::vector<QString> opened;
    std::deque<QStringList> files;
    std::deque<QString> folders;
    // Acts on each modal dialog in turn; a dialog with no script left is rejected.
    std::deque<std::function<void(QDialog&)>> scripts;
    std::vector<std::string> ranDialogs;  // object names of the dialogs run
    int openResult = 42;
    int beeps = 0;
    bool answerOk = false;

    void Message(QWidget*, const QString& text, Icon) override { messages.push_back(text); }
    void AskLater(QWidget*, const QString& text, std::function<void()> onOk) override {
        questions.push_back(text);
        if (answerOk && onOk) onOk();
    }
    QStringList ChooseFiles(QWidget*, const QString&) override { return Take(files); }
    QString ChooseFolder(QWidget*, const QString&) override { return Take(folders); }
    int Run(QDialog& dialog) override {
        ranDialogs.push_back(dialog.objectName().toStdString());
        if (scripts.empty()) return QDialog::Rejected;
        auto script = std::move(scripts.front());
        scripts.pop_front();
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        script(dialog);
        dialog.hide();
        return dialog.result();
    }
    int Open(const QString& target) override {
        opened.push_back(target);
        return openResult;
    }
    void Beep() override { ++beeps; }

private:
    template <typename T>
    static T Take(std::deque<T>& queue) {
        if (queue.empty()) return T();
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
};

}  // namespace quillbox::testing
