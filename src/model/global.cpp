#include "model/global.h"

#include "util/app_log.h"

AppLogger &Global::logger()
{
    static AppLogger *instance = new AppLogger; // never destroyed: logging may run during exit
    return *instance;
}
