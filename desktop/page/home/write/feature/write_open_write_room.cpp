/*
 * Hides the editor's keyboard, waits for that to finish, then opens the room dialog without
 * awaiting it.
 */
#include "write_open_write_room.h"

#include "desktop/page/rooming/write_room_enter_dialog.h"
#include "module/write/engine/module_editor.h"

QCoro::Task<void> WriteOpenWriteRoom::runDirect()
{
    auto hiding = ModuleEditor::hideKeyboard();
    co_await std::move(hiding);
    WriteRoomEnterDialog::show();
}
