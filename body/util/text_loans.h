#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// Long texts lent to the other thread for the span of one call instead of copied into its message:
// the message carries a ticket (message_text::from with loans), and the receiver takes the text by
// it, sharing the text's buffer (QString counts its users atomically, and a lent text is only read).
// The lender keeps its TextLoans until the call has answered; its end ends its loans, and a ticket
// read after that finds nothing. A package of 1,000 chapters thus crosses without a second copy of
// its 5 MB of text.
class TextLoans
{
public:
    TextLoans() = default;
    ~TextLoans();
    TextLoans(const TextLoans &) = delete;
    TextLoans &operator=(const TextLoans &) = delete;

    // The ticket of `text`, lent until this object ends.
    std::uint64_t lend(const QString &text);
    // The text lent under `ticket`, or none when no loan has it (ended, or never made).
    static std::optional<QString> borrow(std::uint64_t ticket);
    // How many texts are lent now, by every lender.
    static qsizetype lentNow();

private:
    QList<std::uint64_t> _tickets;
};
