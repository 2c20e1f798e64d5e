// The table from tokenizer error codes to the system's error texts.
#include "formats/json_messages.h"

namespace zun {

// Gives the texts declared in json_messages.h instead of the tokenizer's own. The codes for no
// error and for an empty document are the only two that return literals written here.
const char* JsonErrorText(rapidjson::ParseErrorCode code) {
  switch (code) {
    case rapidjson::kParseErrorNone:
      return "No error.";
    case rapidjson::kParseErrorDocumentEmpty:
      return "The document is empty.";
    case rapidjson::kParseErrorDocumentRootNotSingular:
      return kJsonTextRootNotSingular;
    case rapidjson::kParseErrorValueInvalid:
      return kJsonTextInvalidValue;
    case rapidjson::kParseErrorObjectMissName:
      return kJsonTextMissName;
    case rapidjson::kParseErrorObjectMissColon:
      return kJsonTextMissColon;
    case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket:
      return kJsonTextMissCommaOrBrace;
    case rapidjson::kParseErrorArrayMissCommaOrSquareBracket:
      return kJsonTextMissCommaOrBracket;
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex:
      return kJsonTextBadHexEscape;
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
      return kJsonTextBadSurrogate;
    case rapidjson::kParseErrorStringEscapeInvalid:
      return kJsonTextBadEscape;
    case rapidjson::kParseErrorStringMissQuotationMark:
      return kJsonTextMissQuote;
    case rapidjson::kParseErrorStringInvalidEncoding:
      return kJsonTextBadEncoding;
    case rapidjson::kParseErrorNumberTooBig:
      return kJsonTextNumberTooBig;
    case rapidjson::kParseErrorNumberMissFraction:
      return kJsonTextMissFraction;
    case rapidjson::kParseErrorNumberMissExponent:
      return kJsonTextMissExponent;
    case rapidjson::kParseErrorTermination:
      return kJsonTextTermination;
    case rapidjson::kParseErrorUnspecificSyntaxError:
      return kJsonTextUnspecific;
  }
  // A code that none of the cases above names falls through to the unknown-error text, so the
  // caller always gets a non-null string.
  return kJsonTextUnknown;
}

}  // namespace zun
