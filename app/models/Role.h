#pragma once

// Who wrote a message.
enum class Role { user, assistant };
