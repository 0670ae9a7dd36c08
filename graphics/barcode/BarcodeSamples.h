#pragma once
// A typical text for each symbology, in the order of the type: what the demo sheet shows and
// what the drawing benchmark measures.
#include "graphics/QelBarcod.h"

namespace qel {

struct TBarcodeSample {
  TzvbBarcodeType typ;
  const char* text;
};

inline constexpr TBarcodeSample BarcodeSamples[BarcodeTypeCount] = {
    {bcCode_2_5_interleaved, "1234567"},  {bcCode_2_5_industrial, "123456"},
    {bcCode_2_5_matrix, "123456"},        {bcCode39, "QEL-39"},
    {bcCode39Extended, "QelLib 39"},      {bcCode128, "QelLib 2026"},
    {bcCode128A, "QEL128A"},              {bcCode128B, "QelLib"},
    {bcCode128C, "20261212"},             {bcCode93, "QEL 93"},
    {bcCode93Extended, "Qel 93"},         {bcCodeMSI, "1234567"},
    {bcCodePostNet, "12345"},             {bcCodeCodabar, "40156"},
    {bcCodeEAN8, "9638507"},              {bcCodeEAN13, "590123412345"},
    {bcCodeUPC_A, "036000291450"},        {bcCodeUPC_E0, "4252610"},
    {bcCodeUPC_E1, "4252610"},            {bcCodeUPC_Supp2, "12"},
    {bcCodeUPC_Supp5, "52495"},           {bcCodeEAN128, "0112345678901231"},
    {bcCodeEAN128A, "QEL"},               {bcCodeEAN128B, "Qel"},
    {bcCodeEAN128C, "01123"},
};

}  // namespace qel
