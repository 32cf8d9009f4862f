/*
 * Turns libjpeg's fatal errors, and the warnings `expected` does not accept, into a longjmp to the
 * caller's setjmp point, with the formatted message left in the caller's own Errors.
 */
#include "imaging/jpeg/errors.h"

#include <jerror.h>

namespace orvane::jpeg {
namespace {

[[noreturn]] void give_up(j_common_ptr info) {
    // The cast works because `manager` is the first member of Errors, so both share one address.
    Errors& errors = *reinterpret_cast<Errors*>(info->err);
    (*info->err->format_message)(info, errors.message);
    std::longjmp(errors.back, 1);
}

// A warning is damaged data that libjpeg would guess its way past.
void on_message(j_common_ptr info, int level) {
    const Errors& errors = *reinterpret_cast<Errors*>(info->err);
    // Warnings come with level -1; trace messages, at 0 and above, are dropped.
    if (level < 0 && !(errors.expected && errors.expected(errors.manager))) give_up(info);
}

}  // namespace

bool harmless_warning(const jpeg_error_mgr& errors) {
    return errors.msg_code == JWRN_EXTRANEOUS_DATA || errors.msg_code == JWRN_JFIF_MAJOR;
}

jpeg_error_mgr* jumping_errors(Errors& errors) {
    jpeg_error_mgr* manager = jpeg_std_error(&errors.manager);
    manager->error_exit = give_up;
    manager->emit_message = on_message;
    return manager;
}

}  // namespace orvane::jpeg
