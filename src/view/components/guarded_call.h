#pragma once

#include "util/fire_and_forget.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <utility>

// Calls that a button, a menu or a timer makes on a widget: it may fire after the widget
// (a closed dialog, say) has gone, so the call holds the widget by QPointer and does
// nothing then.

// `method` of `object` (or a function that takes the object first) with `args`, while the
// object lives.
template <typename Object, typename Method, typename... Args>
auto guardedCall(Object *object, Method method, Args... args)
{
    return [self = QPointer<Object>(object), method, args...] {
        if (self)
            std::invoke(method, self.data(), args...);
    };
}

// The same for a method that returns a task: started without waiting, through the one
// fire-and-forget helper, which logs what it throws under `what`.
template <typename Object, typename Method, typename... Args>
auto guardedTask(Object *object, Method method, QString what, Args... args)
{
    return [self = QPointer<Object>(object), method, what = std::move(what), args...] {
        if (self)
            fireAndForget(std::invoke(method, self.data(), args...), what);
    };
}
