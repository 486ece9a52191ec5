#include "base/SseEvent.h"

SseEvent SseEvent::contentOnly(QString type, std::string content, Keys keys, std::string dataType) {
    SseEvent event;
    event.type = std::move(type);
    event.m_content = std::move(content);
    event.m_dataType = std::move(dataType);
    event.m_keys = keys;
    event.m_contentOnly = true;
    return event;
}

const Json& SseEvent::data() const {
    if (m_built) return m_data;
    m_built = true;
    m_data = Json::object();
    if (!m_contentOnly) return m_data;
    auto& map = m_data.get_ref<Json::object_t&>();
    map.reserve(m_keys == Keys::content ? 1 : 2);
    if (m_keys == Keys::typeThenContent) map.emplace_back("type", m_dataType);
    map.emplace_back("content", m_content);
    if (m_keys == Keys::contentThenType) map.emplace_back("type", m_dataType);
    return m_data;
}
