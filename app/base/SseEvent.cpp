/*
 * Builds an event's data map on the first call and returns that stored map afterwards; keys are
 * appended in the order they arrived.
 */
#include "base/SseEvent.h"

const Json& SseEvent::data() const {
    if (m_data) return *m_data;
    m_data.emplace(Json::object());
    if (!m_contentOnly) return *m_data;
    auto& map = m_data->get_ref<Json::object_t&>();
    map.reserve(m_keys == Keys::content ? 1 : 2);
    if (m_keys == Keys::typeThenContent) map.emplace_back("type", m_dataType);
    map.emplace_back("content", m_content);
    if (m_keys == Keys::contentThenType) map.emplace_back("type", m_dataType);
    return *m_data;
}
