#pragma once

class AppLogger;

// Process-wide values of one window process.
struct Global {
    // Created on first use; lives until the process ends.
    static AppLogger &logger();
};
