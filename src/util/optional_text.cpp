/*
 * Checked access to the text: an absent one throws std::bad_optional_access.
 */
#include "util/optional_text.h"

const QString &OptionalText::value() const
{
    if (!m_box)
        throw std::bad_optional_access();
    return m_box->text;
}
