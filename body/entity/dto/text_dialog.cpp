/*
 * Converts a lobby notice between JSON and the struct; only the confirm link may be absent, and it
 * is then written as null.
 */
#include "entity/dto/text_dialog.h"

using namespace JsonFields;

TextDialog TextDialog::fromJson(const Json &json)
{
    requireObject(json, "dialog");
    // Five of the six values are texts matched by position, so cancel and confirm must keep the
    // order of the fields.
    return {requiredInt(json, "id"), requiredText(json, "title"), requiredText(json, "content"),
        requiredText(json, "cancel"), requiredText(json, "confirm"), optText(json, "confirmLink")};
}

Json TextDialog::toJson() const
{
    return {{"id", id}, {"title", toStd(title)}, {"content", toStd(content)}, {"cancel", toStd(cancel)},
        {"confirm", toStd(confirm)}, {"confirmLink", text(confirmLink)}};
}
