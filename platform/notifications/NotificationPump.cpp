/*
 * Passes the engine's input step straight on to the service's Poll.
 */
#include "platform/notifications/NotificationPump.h"

#include "platform/notifications/DesktopNotifications.h"

void NotificationPump::PollInput() { _service.Poll(); }
