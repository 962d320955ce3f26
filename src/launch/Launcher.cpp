#include "launch/Launcher.h"

Launcher::Launcher(const SettingsValues& state, const Platform& platform)
    : state_(state), platform_(platform) {}

CommandLine Launcher::CommandFor(CommandKind kind) const {
    switch (kind) {
    case CommandKind::Command1:
        return {state_.FileName1, state_.Param1};
    case CommandKind::Command2:
        return {state_.FileName2, state_.Param2};
    case CommandKind::SettingsEditor:
        break;
    }
    const std::string path = platform_.settings.Path();
    const std::string editor = platform_.shell.TextEditor();
    if (editor.empty())
        return {path, ""};
    // One parameter, also when a folder's name has a blank ("C:\Users\First
    // Last"); no Windows path holds a quote of its own.
    return {editor, '"' + path + '"'};
}

bool Launcher::Launch(CommandKind kind) {
    const CommandLine command = CommandFor(kind);
    if (command.file.empty())
        return true;
    // Without an editor of its own the settings file is a document, whatever
    // its permissions say.
    if (kind == CommandKind::SettingsEditor && platform_.shell.TextEditor().empty())
        return platform_.shell.OpenDocument(command.file);
    if (kind != CommandKind::Command2)
        return platform_.shell.Open(command.file, command.parameters);
    WatchedStart start = platform_.shell.OpenWatched(command.file, command.parameters);
    if (start.process) {
        watch_.emplace(std::move(start.process), platform_.clock.Now());
        platform_.tmWatch.Start();
    }
    return start.started;
}

void Launcher::tmWatchTimer() {
    const CommandWatch::Verdict verdict =
        watch_ ? watch_->Poll(platform_.clock.Now()) : CommandWatch::Verdict::Over;
    if (verdict == CommandWatch::Verdict::Watching)
        return;
    watch_.reset();
    platform_.tmWatch.Stop();
    if (verdict == CommandWatch::Verdict::Failed)
        ReportFailure();
}

void Launcher::ReportFailure() {
    platform_.dialogs.ShowMessage(StartFailedText);
}

void Launcher::StartCommand(CommandKind kind) {
    if (!Launch(kind))
        ReportFailure();
}
