#pragma once
// The exception classes of the component library. Every failure raised by QelLib derives from
// EQelError, which carries the message text the user sees (UTF-16) and answers what() in UTF-8.
#include <QByteArray>
#include <QString>
#include <exception>

namespace qel {

class EQelError : public std::exception {
 public:
  explicit EQelError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
  const QString& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return utf8_.constData(); }

 private:
  QString message_;
  QByteArray utf8_;
};

// Declares an exception class under a base with the base's constructor.
#define QEL_DECLARE_EXCEPTION(Name, Base) \
  class Name : public Base {              \
   public:                                \
    using Base::Base;                     \
  };

QEL_DECLARE_EXCEPTION(EListError, EQelError)
QEL_DECLARE_EXCEPTION(EConvertError, EQelError)
QEL_DECLARE_EXCEPTION(EVariantError, EQelError)
QEL_DECLARE_EXCEPTION(EStreamError, EQelError)
QEL_DECLARE_EXCEPTION(EReadError, EStreamError)
QEL_DECLARE_EXCEPTION(EWriteError, EStreamError)
QEL_DECLARE_EXCEPTION(EFOpenError, EStreamError)
QEL_DECLARE_EXCEPTION(EFCreateError, EStreamError)
QEL_DECLARE_EXCEPTION(EInvalidOperation, EQelError)
QEL_DECLARE_EXCEPTION(EInvalidGraphic, EQelError)
QEL_DECLARE_EXCEPTION(EInvalidGraphicOperation, EQelError)
QEL_DECLARE_EXCEPTION(EOutOfResources, EQelError)
QEL_DECLARE_EXCEPTION(EComponentError, EQelError)
QEL_DECLARE_EXCEPTION(EOleError, EQelError)
// Arithmetic on the value types (Currency, rounding of reals).
QEL_DECLARE_EXCEPTION(EMathError, EQelError)
QEL_DECLARE_EXCEPTION(EOverflow, EMathError)
QEL_DECLARE_EXCEPTION(EZeroDivide, EMathError)
QEL_DECLARE_EXCEPTION(EInvalidOp, EMathError)
// Integer arithmetic (a modulus or division by an integer 0).
QEL_DECLARE_EXCEPTION(EIntError, EQelError)
QEL_DECLARE_EXCEPTION(EDivByZero, EIntError)

}  // namespace qel
