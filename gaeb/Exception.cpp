/*
 * Converts the message to UTF-8 once at construction, so what() only returns stored text, and maps
 * standard-library failures caught in a handler to one German user message.
 */
#include "gaeb/Exception.h"

#include <new>
#include <stdexcept>

#include "gaeb/GaebCodepage.h"

namespace quendal {

Exception::Exception(std::u16string Message)
    : FMessage(std::move(Message)), FUtf8(Utf16ToUtf8(FMessage)) {}

namespace {
constexpr std::u16string_view CannotProcess = u"Die Datei konnte nicht verarbeitet werden: ";
constexpr std::u16string_view OutOfMemory = u"Der Arbeitsspeicher reicht nicht aus.";
} // namespace

void RethrowAsUserError() {
  std::u16string_view Reason;
  try {
    // Rethrows the exception in flight, so this works only inside a catch handler; types outside
    // std::exception pass these handlers unchanged.
    throw;
  } catch (const Exception&) {
    throw;
  } catch (const std::bad_alloc&) {
    Reason = OutOfMemory;
  } catch (const std::length_error&) {
    // A size beyond what any container can hold: to the user the same thing.
    Reason = OutOfMemory;
  } catch (const std::exception&) {
    Reason = u"Im Programm ist ein unerwarteter Fehler aufgetreten.";
  }
  throw Exception(std::u16string(CannotProcess) + std::u16string(Reason));
}

} // namespace quendal
