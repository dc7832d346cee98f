#pragma once

#include <QString>

// The fixed texts of the language server: the errors it answers a client with.
namespace LspTexts {

// A frame that holds no message.
inline const QString MalformedHeader = QStringLiteral("Nieprawidłowy wiersz nagłówka wiadomości");
inline const QString MalformedLength = QStringLiteral("Nieprawidłowy nagłówek Content-Length");
inline const QString NoLength = QStringLiteral("Brak nagłówka Content-Length");
inline const QString HeaderTooLong = QStringLiteral("Nagłówek wiadomości jest za długi");
// %1: the message's size, %2: the largest one taken.
inline const QString MessageTooLarge = QStringLiteral("Wiadomość ma %1 bajtów, więcej niż %2");

// A message that is no request. %1: the JSON parser's reason.
inline const QString NotJson = QStringLiteral("Treść wiadomości nie jest dokumentem JSON: %1");
inline const QString NotRequest = QStringLiteral("Wiadomość nie jest żądaniem JSON-RPC 2.0");

// %1: the method.
inline const QString UnknownMethod = QStringLiteral("Nieznana metoda: %1");
inline const QString BadParams = QStringLiteral("Nieprawidłowe parametry metody %1");
inline const QString NotInitialized = QStringLiteral("Serwer nie został jeszcze zainicjowany (initialize)");
inline const QString InitializedTwice = QStringLiteral("Serwer został już zainicjowany");
inline const QString ShuttingDown = QStringLiteral("Serwer kończy pracę (shutdown)");

// A document the server does not serve. %1: its address.
inline const QString NotFile = QStringLiteral("Adres %1 nie wskazuje pliku na dysku");
inline const QString OutsideCampaign = QStringLiteral("Plik %1 leży poza kampanią obszaru roboczego");

} // namespace LspTexts
