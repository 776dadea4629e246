<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>AboutBox</name>
    <message>
        <source>Copyright © %1 Corvantide Design.
All rights reserved.</source>
        <translation>Copyright © %1 Corvantide Design.
Alle Rechte vorbehalten.</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>No firmware package installed</source>
        <translation>Kein Firmwarepaket installiert</translation>
    </message>
    <message>
        <source>Firmware packages: release %1</source>
        <translation>Firmwarepakete: Release %1</translation>
    </message>
</context>
<context>
    <name>AddByIpAddressController</name>
    <message>
        <source>%1 cannot be asked for a Tessary.</source>
        <translation>%1 kann nicht nach einem Tessary gefragt werden.</translation>
    </message>
    <message>
        <source>The device at %1 answered, but it is not a Tessary.</source>
        <translation>Das Gerät unter %1 hat geantwortet, ist aber kein Tessary.</translation>
    </message>
    <message>
        <source>No Tessary found at %1</source>
        <translation>Kein Tessary unter %1 gefunden</translation>
    </message>
</context>
<context>
    <name>AddByIpAddressWidget</name>
    <message>
        <source>%1 cannot be reached from this computer. Check the address and the computer&apos;s network connection.</source>
        <translation>%1 ist von diesem Computer aus nicht erreichbar. Prüfen Sie die Adresse und die Netzwerkverbindung des Computers.</translation>
    </message>
    <message>
        <source>No Tessary has answered at %1 yet. Still looking ...</source>
        <translation>Unter %1 hat noch kein Tessary geantwortet. Die Suche läuft weiter ...</translation>
    </message>
    <message>
        <source>Change Address</source>
        <translation>Adresse ändern</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>IP address:</source>
        <translation>IP-Adresse:</translation>
    </message>
    <message>
        <source>IP address</source>
        <translation>IP-Adresse</translation>
    </message>
    <message>
        <source>Stop waiting</source>
        <translation>Nicht mehr warten</translation>
    </message>
    <message>
        <source>Looking for a Tessary at %1 ...</source>
        <translation>Suche nach einem Tessary unter %1 ...</translation>
    </message>
    <message>
        <source>No Tessary found at %1</source>
        <translation>Kein Tessary unter %1 gefunden</translation>
    </message>
    <message>
        <source>%1 is not an address a Tessary can have. Type the unit&apos;s own IPv4 address.</source>
        <translation>%1 ist keine Adresse, die ein Tessary haben kann. Geben Sie die eigene IPv4-Adresse des Geräts ein.</translation>
    </message>
    <message>
        <source>The device at %1 answered, but it is not a Tessary.</source>
        <translation>Das Gerät unter %1 hat geantwortet, ist aber kein Tessary.</translation>
    </message>
</context>
<context>
    <name>AdminUtilityWindow</name>
    <message>
        <source>Corvantide Tessary Setup</source>
        <translation>Corvantide Tessary Setup</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>About Tessary Setup</source>
        <translation>Über Tessary Setup</translation>
    </message>
    <message>
        <source>Network discovery stopped: the DNS-SD service (avahi-daemon) went away. Units found so far stay; add others by their IP address.</source>
        <translation>Die Suche im Netzwerk wurde beendet: Der DNS-SD-Dienst (avahi-daemon) ist nicht mehr da. Die bisher gefundenen Geräte bleiben; fügen Sie weitere über ihre IP-Adresse hinzu.</translation>
    </message>
    <message>
        <source>Tessary Setup</source>
        <translation>Tessary Setup</translation>
    </message>
    <message>
        <source>Build details</source>
        <translation>Build-Details</translation>
    </message>
    <message>
        <source>Find a Tessary</source>
        <translation>Tessary suchen</translation>
    </message>
    <message>
        <source>Network discovery is not available: the DNS-SD service (avahi-daemon) is not running. Add units by their IP address.</source>
        <translation>Die Suche im Netzwerk ist nicht verfügbar: Der DNS-SD-Dienst (avahi-daemon) läuft nicht. Fügen Sie Geräte über ihre IP-Adresse hinzu.</translation>
    </message>
    <message>
        <source>Network discovery is not available: its DNS-SD library cannot be opened (%1). Add units by their IP address.</source>
        <translation>Die Suche im Netzwerk ist nicht verfügbar: Ihre DNS-SD-Bibliothek lässt sich nicht öffnen (%1). Fügen Sie Geräte über ihre IP-Adresse hinzu.</translation>
    </message>
</context>
<context>
    <name>BonjourDiscovery</name>
    <message>
        <source>Looking for units on the network failed: %1. Trying again in %2 s.</source>
        <translation>Die Suche nach Geräten im Netzwerk ist fehlgeschlagen: %1. Neuer Versuch in %2 s.</translation>
    </message>
    <message>
        <source>Looking for units on the network failed: %1.</source>
        <translation>Die Suche nach Geräten im Netzwerk ist fehlgeschlagen: %1.</translation>
    </message>
    <message>
        <source>Reading the details of &quot;%1&quot; failed: %2. Trying again in %3 s.</source>
        <translation>Die Angaben von „%1“ konnten nicht gelesen werden: %2. Neuer Versuch in %3 s.</translation>
    </message>
    <message>
        <source>Reading the details of &quot;%1&quot; failed: %2.</source>
        <translation>Die Angaben von „%1“ konnten nicht gelesen werden: %2.</translation>
    </message>
</context>
<context>
    <name>BonjourInfoQuery</name>
    <message>
        <source>No query could be sent to %1.</source>
        <translation>An %1 konnte keine Anfrage gesendet werden.</translation>
    </message>
</context>
<context>
    <name>CardFooter</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Settings menu</source>
        <translation>Einstellungsmenü</translation>
    </message>
</context>
<context>
    <name>CommonDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>ConfigurationSettings</name>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Label:</source>
        <translation>Beschriftung:</translation>
    </message>
    <message>
        <source>Software Version:</source>
        <translation>Softwareversion:</translation>
    </message>
    <message>
        <source>Version %1 is available for update</source>
        <translation>Version %1 ist zur Aktualisierung verfügbar</translation>
    </message>
    <message>
        <source>Software:</source>
        <translation>Software:</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>Jetzt aktualisieren</translation>
    </message>
    <message>
        <source>to update software</source>
        <translation>, um die Software zu aktualisieren</translation>
    </message>
    <message>
        <source>Network Settings</source>
        <translation>Netzwerkeinstellungen</translation>
    </message>
    <message>
        <source>IP setting:</source>
        <translation>IP-Einstellung:</translation>
    </message>
    <message>
        <source>DHCP</source>
        <translation>DHCP</translation>
    </message>
    <message>
        <source>Static IP</source>
        <translation>Statische IP</translation>
    </message>
    <message>
        <source>IP Address:</source>
        <translation>IP-Adresse:</translation>
    </message>
    <message>
        <source>Subnet Mask:</source>
        <translation>Subnetzmaske:</translation>
    </message>
    <message>
        <source>Gateway:</source>
        <translation>Gateway:</translation>
    </message>
    <message>
        <source>to adjust the network settings</source>
        <translation>, um die Netzwerkeinstellungen zu ändern</translation>
    </message>
    <message>
        <source>Serial Control</source>
        <translation>Serielle Steuerung</translation>
    </message>
    <message>
        <source>to adjust the serial protocol</source>
        <translation>, um das serielle Protokoll zu ändern</translation>
    </message>
    <message>
        <source>Leitch protocol:</source>
        <translation>Leitch-Protokoll:</translation>
    </message>
    <message>
        <source>Leitch Client</source>
        <translation>Leitch-Client</translation>
    </message>
    <message>
        <source>Leitch Server</source>
        <translation>Leitch-Server</translation>
    </message>
</context>
<context>
    <name>ConnectingStatusPage</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Cancel connecting</source>
        <translation>Verbinden abbrechen</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Verbinden...</translation>
    </message>
</context>
<context>
    <name>ConnectionLostDialog</name>
    <message>
        <source>Connection lost</source>
        <translation>Verbindung unterbrochen</translation>
    </message>
    <message>
        <source>USB cable disconnected or the device is in an invalid state</source>
        <translation>Das USB-Kabel wurde getrennt oder das Gerät ist in einem ungültigen Zustand</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>DeviceListModel</name>
    <message>
        <source>Network</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>By IP address</source>
        <translation>Über IP-Adresse</translation>
    </message>
    <message>
        <source>USB</source>
        <translation>USB</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>Aktualisierung verfügbar</translation>
    </message>
    <message>
        <source>Up to date</source>
        <translation>Aktuell</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>Aktuell</translation>
    </message>
    <message>
        <source>%1, current</source>
        <translation>%1, aktuell</translation>
    </message>
    <message>
        <source>Differs</source>
        <translation>Abweichend</translation>
    </message>
    <message>
        <source>%1, differs</source>
        <translation>%1, abweichend</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>The unit&apos;s firmware differs from the firmware package beside Tessary Setup.</source>
        <translation>Die Firmware des Geräts weicht von dem Firmware-Paket neben Tessary Setup ab.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Modell</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
</context>
<context>
    <name>DeviceListView</name>
    <message>
        <source>&amp;Filter:</source>
        <translation>&amp;Filter:</translation>
    </message>
    <message>
        <source>Name, model, address or firmware</source>
        <translation>Name, Modell, Adresse oder Firmware</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Units</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>1 unit</source>
        <translation>1 Gerät</translation>
    </message>
    <message>
        <source>%1 units</source>
        <translation>%1 Geräte</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
</context>
<context>
    <name>DnsServiceError</name>
    <message>
        <source>no error</source>
        <translation>kein Fehler</translation>
    </message>
    <message>
        <source>an unknown error of the DNS-SD service</source>
        <translation>ein unbekannter Fehler des DNS-SD-Dienstes</translation>
    </message>
    <message>
        <source>the name does not exist on the network</source>
        <translation>den Namen gibt es im Netzwerk nicht</translation>
    </message>
    <message>
        <source>the DNS-SD service ran out of memory</source>
        <translation>dem DNS-SD-Dienst ging der Speicher aus</translation>
    </message>
    <message>
        <source>the DNS-SD service was asked with a bad parameter</source>
        <translation>der DNS-SD-Dienst wurde mit einem falschen Parameter gefragt</translation>
    </message>
    <message>
        <source>the DNS-SD request is no longer valid</source>
        <translation>die DNS-SD-Anfrage ist nicht mehr gültig</translation>
    </message>
    <message>
        <source>the DNS-SD service is in the wrong state for the request</source>
        <translation>der DNS-SD-Dienst ist für die Anfrage im falschen Zustand</translation>
    </message>
    <message>
        <source>the DNS-SD service does not support the request</source>
        <translation>der DNS-SD-Dienst unterstützt die Anfrage nicht</translation>
    </message>
    <message>
        <source>the DNS-SD service is not running or cannot be reached</source>
        <translation>der DNS-SD-Dienst läuft nicht oder ist nicht erreichbar</translation>
    </message>
    <message>
        <source>the DNS-SD service reported an invalid answer</source>
        <translation>der DNS-SD-Dienst meldete eine ungültige Antwort</translation>
    </message>
    <message>
        <source>the DNS-SD service refused the request</source>
        <translation>der DNS-SD-Dienst hat die Anfrage abgelehnt</translation>
    </message>
    <message>
        <source>the unit did not publish the record asked for</source>
        <translation>das Gerät hat den angefragten Eintrag nicht veröffentlicht</translation>
    </message>
    <message>
        <source>no answer came in time</source>
        <translation>es kam nicht rechtzeitig eine Antwort</translation>
    </message>
    <message>
        <source>DNS-SD error %1</source>
        <translation>DNS-SD-Fehler %1</translation>
    </message>
</context>
<context>
    <name>DotsWidget</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Unit %1 of %2%3</source>
        <translation>Gerät %1 von %2%3</translation>
    </message>
    <message>
        <source>, shown</source>
        <translation>, angezeigt</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdateDialog</name>
    <message>
        <source>Your Tessary can have a software update</source>
        <translation>Für Ihren Tessary gibt es eine Softwareaktualisierung</translation>
    </message>
    <message>
        <source>You can update this Tessary to use the latest software version.
You will still be able to use the Tessary if you do not update.</source>
        <translation>Sie können diesen Tessary auf die neueste Softwareversion aktualisieren.
Sie können den Tessary auch ohne Aktualisierung weiter verwenden.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Your Tessary needs a software update</source>
        <translation>Ihr Tessary benötigt eine Softwareaktualisierung</translation>
    </message>
    <message>
        <source>Updating to the latest software makes sure you have
the latest features and only takes a minute.</source>
        <translation>Mit der neuesten Software haben Sie die neuesten
Funktionen, und die Aktualisierung dauert nur eine Minute.</translation>
    </message>
    <message>
        <source>Updating your Tessary...</source>
        <translation>Ihr Tessary wird aktualisiert...</translation>
    </message>
    <message>
        <source>Do not unplug this Tessary
while the update is in progress.</source>
        <translation>Trennen Sie diesen Tessary nicht,
während die Aktualisierung läuft.</translation>
    </message>
    <message>
        <source>Software update is complete</source>
        <translation>Die Softwareaktualisierung ist abgeschlossen</translation>
    </message>
    <message>
        <source>Your Tessary has been updated to the latest
software and is ready to use.</source>
        <translation>Ihr Tessary wurde auf die neueste Software
aktualisiert und ist einsatzbereit.</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Updating the Tessary software failed.</source>
        <translation>Die Aktualisierung der Tessary-Software ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Your Tessary has been updated to the latest
software and is restarting.</source>
        <translation>Ihr Tessary wurde auf die neueste Software
aktualisiert und startet neu.</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdater</name>
    <message>
        <source>There is no firmware package for product %1.</source>
        <translation>Für das Produkt %1 gibt es kein Firmware-Paket.</translation>
    </message>
    <message>
        <source>The firmware package is empty.</source>
        <translation>Das Firmware-Paket ist leer.</translation>
    </message>
    <message>
        <source>The firmware package is for another model.</source>
        <translation>Das Firmware-Paket ist für ein anderes Modell.</translation>
    </message>
    <message>
        <source>Item %1 of the firmware package has no room on a unit.</source>
        <translation>Teil %1 des Firmware-Pakets hat auf einem Gerät keinen Platz.</translation>
    </message>
</context>
<context>
    <name>FooterLeftRegion</name>
    <message>
        <source>Menu</source>
        <translation>Menü</translation>
    </message>
    <message>
        <source>Find a Tessary by its IP address</source>
        <translation>Tessary über seine IP-Adresse suchen</translation>
    </message>
</context>
<context>
    <name>GroupController</name>
    <message>
        <source>Solo</source>
        <translation>Solo</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>View %1</source>
        <translation>Ansicht %1</translation>
    </message>
    <message>
        <source>Input %1</source>
        <translation>Eingang %1</translation>
    </message>
</context>
<context>
    <name>LabelSetController</name>
    <message>
        <source>Label set</source>
        <translation>Beschriftungssatz</translation>
    </message>
    <message>
        <source>None of the labels in &quot;%1&quot; is for a port this %2 has. Nothing was loaded.</source>
        <translation>Keine der Beschriftungen in „%1“ gehört zu einem Anschluss, den dieses %2 hat. Es wurde nichts geladen.</translation>
    </message>
    <message>
        <source>%1 labels of &quot;%2&quot; were loaded; press Save to send them to the unit.</source>
        <translation>%1 Beschriftungen aus „%2“ wurden geladen; mit Speichern gehen sie an das Gerät.</translation>
    </message>
    <message>
        <source>1 label of &quot;%1&quot; was loaded; press Save to send it to the unit.</source>
        <translation>1 Beschriftung aus „%1“ wurde geladen; mit Speichern geht sie an das Gerät.</translation>
    </message>
    <message>
        <source>%1 labels were saved to &quot;%2&quot;.</source>
        <translation>%1 Beschriftungen wurden in „%2“ gespeichert.</translation>
    </message>
    <message>
        <source>1 label was saved to &quot;%1&quot;.</source>
        <translation>1 Beschriftung wurde in „%1“ gespeichert.</translation>
    </message>
    <message>
        <source>Label set loaded</source>
        <translation>Beschriftungssatz geladen</translation>
    </message>
    <message>
        <source>Label set saved</source>
        <translation>Beschriftungssatz gespeichert</translation>
    </message>
    <message>
        <source>Tessary Label Set (*.txt)</source>
        <translation>Tessary-Beschriftungssatz (*.txt)</translation>
    </message>
    <message>
        <source>Load Label Set</source>
        <translation>Beschriftungssatz laden</translation>
    </message>
    <message>
        <source>Save Label Set</source>
        <translation>Beschriftungssatz speichern</translation>
    </message>
    <message>
        <source>Label set not saved</source>
        <translation>Beschriftungssatz nicht gespeichert</translation>
    </message>
    <message>
        <source>%1. Nothing was written.</source>
        <translation>%1. Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>the %1 shows no input labels here; the label set may be for another model</source>
        <translation>das %1 zeigt hier keine Eingangsbeschriftungen; der Beschriftungssatz ist vielleicht für ein anderes Modell</translation>
    </message>
    <message>
        <source>the %1 shows no view labels here; the label set may be for another model</source>
        <translation>das %1 zeigt hier keine Ansichtsbeschriftungen; der Beschriftungssatz ist vielleicht für ein anderes Modell</translation>
    </message>
    <message>
        <source>the %1 has no input %2, only inputs 1 to %3; the label set may be for another model</source>
        <translation>das %1 hat keinen Eingang %2, nur die Eingänge 1 bis %3; der Beschriftungssatz ist vielleicht für ein anderes Modell</translation>
    </message>
    <message>
        <source>the %1 has no view %2, only views 1 to %3; the label set may be for another model</source>
        <translation>das %1 hat keine Ansicht %2, nur die Ansichten 1 bis %3; der Beschriftungssatz ist vielleicht für ein anderes Modell</translation>
    </message>
    <message>
        <source>its label</source>
        <translation>die Beschriftung</translation>
    </message>
    <message>
        <source>Label set not loaded</source>
        <translation>Beschriftungssatz nicht geladen</translation>
    </message>
    <message>
        <source>%1. Nothing was loaded.</source>
        <translation>%1. Es wurde nichts geladen.</translation>
    </message>
    <message>
        <source>Line %1 of &quot;%2&quot; cannot be read: %3.</source>
        <translation>Zeile %1 von „%2“ kann nicht gelesen werden: %3.</translation>
    </message>
    <message>
        <source>Line %1 of &quot;%2&quot; cannot be used: %3.</source>
        <translation>Zeile %1 von „%2“ kann nicht verwendet werden: %3.</translation>
    </message>
    <message>
        <source>%1 more lines cannot be used either.</source>
        <translation>%1 weitere Zeilen können ebenfalls nicht verwendet werden.</translation>
    </message>
    <message>
        <source>Nothing was loaded.</source>
        <translation>Es wurde nichts geladen.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds no labels. Nothing was loaded.</source>
        <translation>„%1“ enthält keine Beschriftungen. Es wurde nichts geladen.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>LabelSetFile</name>
    <message>
        <source>the line holds a NUL character</source>
        <translation>die Zeile enthält ein NUL-Zeichen</translation>
    </message>
    <message>
        <source>the line is not UTF-8 text (save the file as UTF-8)</source>
        <translation>die Zeile ist kein UTF-8-Text (speichern Sie die Datei als UTF-8)</translation>
    </message>
    <message>
        <source>expected a group, a port number and a label</source>
        <translation>erwartet werden eine Gruppe, eine Anschlussnummer und eine Beschriftung</translation>
    </message>
    <message>
        <source>unknown group &quot;%1&quot; (expected Input or Output)</source>
        <translation>unbekannte Gruppe „%1“ (erwartet: Input oder Output)</translation>
    </message>
    <message>
        <source>the port number is far too large</source>
        <translation>die Anschlussnummer ist viel zu groß</translation>
    </message>
    <message>
        <source>port number must be 1 or more</source>
        <translation>die Anschlussnummer muss 1 oder größer sein</translation>
    </message>
    <message>
        <source>Cannot write the label set &quot;%1&quot;: %2</source>
        <translation>Der Beschriftungssatz „%1“ kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Cannot read the label set &quot;%1&quot;: %2</source>
        <translation>Der Beschriftungssatz „%1“ kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is too large to be a label set</source>
        <translation>„%1“ ist zu groß für einen Beschriftungssatz</translation>
    </message>
</context>
<context>
    <name>LabelSettings</name>
    <message>
        <source>to configure the labels</source>
        <translation>, um die Beschriftungen einzustellen</translation>
    </message>
    <message>
        <source>Source Labels</source>
        <translation>Eingangsbeschriftungen</translation>
    </message>
    <message>
        <source>View Labels</source>
        <translation>Ansichtsbeschriftungen</translation>
    </message>
    <message>
        <source>%1 - %2</source>
        <translation>%1 - %2</translation>
    </message>
    <message>
        <source>Label of input %1</source>
        <translation>Beschriftung von Eingang %1</translation>
    </message>
    <message>
        <source>Label of view %1</source>
        <translation>Beschriftung von Ansicht %1</translation>
    </message>
</context>
<context>
    <name>NetworkConnection</name>
    <message>
        <source>no answer within %1 seconds</source>
        <translation>keine Antwort innerhalb von %1 Sekunden</translation>
    </message>
</context>
<context>
    <name>PortLockButton</name>
    <message>
        <source>View %1 is locked</source>
        <translation>Ansicht %1 ist gesperrt</translation>
    </message>
    <message>
        <source>View %1 is not locked</source>
        <translation>Ansicht %1 ist nicht gesperrt</translation>
    </message>
    <message>
        <source>Press to release the lock when the settings are saved</source>
        <translation>Drücken, um die Sperre beim Speichern der Einstellungen aufzuheben</translation>
    </message>
    <message>
        <source>Locked. Click to release the lock when you save.</source>
        <translation>Gesperrt. Klicken Sie, um die Sperre beim Speichern aufzuheben.</translation>
    </message>
</context>
<context>
    <name>ProductCard</name>
    <message>
        <source>No device specific details</source>
        <translation>Keine gerätespezifischen Details</translation>
    </message>
</context>
<context>
    <name>SettingsTab</name>
    <message>
        <source>Jump to</source>
        <translation>Springen zu</translation>
    </message>
</context>
<context>
    <name>SetupCommandLine</name>
    <message>
        <source>Finds Tessary multi-view monitors on the network and sets them up.</source>
        <translation>Findet Tessary-Multiview-Monitore im Netzwerk und richtet sie ein.</translation>
    </message>
    <message>
        <source>Ask ADDRESS for a Tessary at start-up, as &quot;Find a Tessary&quot; does. Repeatable.</source>
        <translation>Fragt beim Start ADDRESS nach einem Tessary, wie es „Tessary suchen“ tut. Wiederholbar.</translation>
    </message>
    <message>
        <source>Unexpected argument &quot;%1&quot;; addresses go after --add.</source>
        <translation>Unerwartetes Argument „%1“; Adressen gehören hinter --add.</translation>
    </message>
</context>
<context>
    <name>TabButton</name>
    <message>
        <source>Holds invalid input</source>
        <translation>Enthält ungültige Eingaben</translation>
    </message>
</context>
<context>
    <name>TessaryBonjourConnection</name>
    <message>
        <source>Could not resolve the unit &quot;%1&quot;: %2.</source>
        <translation>Das Gerät „%1“ konnte nicht aufgelöst werden: %2.</translation>
    </message>
    <message>
        <source>Could not find the address of the unit &quot;%1&quot;: %2.</source>
        <translation>Die Adresse des Geräts „%1“ wurde nicht gefunden: %2.</translation>
    </message>
    <message>
        <source>Could not find the address of %1: %2.</source>
        <translation>Die Adresse von %1 wurde nicht gefunden: %2.</translation>
    </message>
</context>
<context>
    <name>TessaryModel</name>
    <message>
        <source>%1 is empty, and the unit&apos;s text is never cleared</source>
        <translation>%1 ist leer, und der Text des Geräts wird nie gelöscht</translation>
    </message>
    <message>
        <source>%1 holds a line break or another control character</source>
        <translation>%1 enthält einen Zeilenumbruch oder ein anderes Steuerzeichen</translation>
    </message>
    <message>
        <source>%1 is %2 bytes long in UTF-8, and the unit keeps at most %3</source>
        <translation>%1 ist in UTF-8 %2 Bytes lang, und das Gerät speichert höchstens %3</translation>
    </message>
</context>
<context>
    <name>TessaryNetworkConnection</name>
    <message>
        <source>Could not reach the unit at %1: %2.</source>
        <translation>Das Gerät unter %1 ist nicht erreichbar: %2.</translation>
    </message>
    <message>
        <source>The unit at %1 reports a protocol version that cannot be read.</source>
        <translation>Das Gerät unter %1 meldet eine Protokollversion, die sich nicht lesen lässt.</translation>
    </message>
    <message>
        <source>The unit at %1 speaks protocol version %2, which this program does not support.</source>
        <translation>Das Gerät unter %1 spricht die Protokollversion %2, die dieses Programm nicht unterstützt.</translation>
    </message>
</context>
<context>
    <name>TessaryNetworkFirmwareUpdate</name>
    <message>
        <source>Software update in progress</source>
        <translation>Softwareaktualisierung läuft</translation>
    </message>
    <message>
        <source>A Tessary is being updated. Closing now may leave it without working software.
Close anyway?</source>
        <translation>Ein Tessary wird gerade aktualisiert. Wenn Sie jetzt schließen, hat er vielleicht keine funktionierende Software mehr.
Trotzdem schließen?</translation>
    </message>
    <message>
        <source>Keep Updating</source>
        <translation>Weiter aktualisieren</translation>
    </message>
    <message>
        <source>Close Anyway</source>
        <translation>Trotzdem schließen</translation>
    </message>
</context>
<context>
    <name>TessaryProductCard</name>
    <message>
        <source>The connection to the unit was lost. Reconnecting...</source>
        <translation>Die Verbindung zum Gerät ist unterbrochen. Neue Verbindung wird aufgebaut ...</translation>
    </message>
    <message>
        <source>Changes not saved</source>
        <translation>Änderungen nicht gespeichert</translation>
    </message>
    <message>
        <source>Your values are kept.</source>
        <translation>Ihre Werte bleiben erhalten.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Keep Editing</source>
        <translation>Weiter bearbeiten</translation>
    </message>
    <message>
        <source>No product info</source>
        <translation>Keine Produktangaben</translation>
    </message>
</context>
<context>
    <name>TessarySettingsPage</name>
    <message>
        <source>the unit&apos;s name</source>
        <translation>des Gerätenamens</translation>
    </message>
    <message>
        <source>the source labels</source>
        <translation>der Eingangsbeschriftungen</translation>
    </message>
    <message>
        <source>the view labels</source>
        <translation>der Ansichtsbeschriftungen</translation>
    </message>
    <message>
        <source>the view locks</source>
        <translation>der Ansichtssperren</translation>
    </message>
    <message>
        <source>the audio or solo source</source>
        <translation>der Audio- oder Solo-Quelle</translation>
    </message>
    <message>
        <source>the video output settings</source>
        <translation>der Einstellungen der Videoausgabe</translation>
    </message>
    <message>
        <source>the serial port directions</source>
        <translation>der Richtungen der seriellen Schnittstelle</translation>
    </message>
    <message>
        <source>some of the settings</source>
        <translation>einiger Einstellungen</translation>
    </message>
    <message>
        <source>Sources</source>
        <translation>Eingänge</translation>
    </message>
    <message>
        <source>Views</source>
        <translation>Ansichten</translation>
    </message>
    <message>
        <source>Video Output</source>
        <translation>Videoausgabe</translation>
    </message>
    <message>
        <source>Configure</source>
        <translation>Konfigurieren</translation>
    </message>
    <message>
        <source>Save Label Set</source>
        <translation>Beschriftungssatz speichern</translation>
    </message>
    <message>
        <source>Load Label Set</source>
        <translation>Beschriftungssatz laden</translation>
    </message>
    <message>
        <source>Reset Labels</source>
        <translation>Beschriftungen zurücksetzen</translation>
    </message>
    <message>
        <source>The unit refused the change of %1.</source>
        <translation>Das Gerät hat die Änderung %1 abgelehnt.</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>The unit did not confirm all of the changes: the connection to it was lost.</source>
        <translation>Das Gerät hat nicht alle Änderungen bestätigt: Die Verbindung zu ihm wurde unterbrochen.</translation>
    </message>
</context>
<context>
    <name>TessarySettingsTab</name>
    <message>
        <source>Connect using USB </source>
        <translation>Über USB verbinden</translation>
    </message>
    <message>
        <source>or use the front panel </source>
        <translation> oder das Bedienfeld verwenden</translation>
    </message>
    <message>
        <source>Disconnect USB and use the network connection </source>
        <translation>USB trennen und die Netzwerkverbindung verwenden</translation>
    </message>
    <message>
        <source>or the front panel </source>
        <translation> oder das Bedienfeld</translation>
    </message>
    <message>
        <source>Use the front panel </source>
        <translation>Das Bedienfeld verwenden</translation>
    </message>
</context>
<context>
    <name>UnicastAddress</name>
    <message>
        <source>&quot;%1&quot; is not an IPv4 address such as 192.168.10.20.</source>
        <translation>„%1“ ist keine IPv4-Adresse wie 192.168.10.20.</translation>
    </message>
    <message>
        <source>%1 is not the address of a unit: an address beginning with 0 names no host.</source>
        <translation>%1 ist nicht die Adresse eines Geräts: Eine Adresse, die mit 0 beginnt, bezeichnet keinen Host.</translation>
    </message>
    <message>
        <source>%1 is the broadcast address, not the address of one unit.</source>
        <translation>%1 ist die Broadcast-Adresse, nicht die Adresse eines Geräts.</translation>
    </message>
    <message>
        <source>%1 is a multicast address, not the address of one unit.</source>
        <translation>%1 ist eine Multicast-Adresse, nicht die Adresse eines Geräts.</translation>
    </message>
    <message>
        <source>%1 is the broadcast address of the network on %2, not the address of one unit.</source>
        <translation>%1 ist die Broadcast-Adresse des Netzwerks an %2, nicht die Adresse eines Geräts.</translation>
    </message>
</context>
<context>
    <name>VideoOutputSettings</name>
    <message>
        <source>Video Output</source>
        <translation>Videoausgabe</translation>
    </message>
    <message>
        <source>6G SDI:</source>
        <translation>6G-SDI:</translation>
    </message>
    <message>
        <source>Is output as 2160p29.97</source>
        <translation>Wird als 2160p29.97 ausgegeben</translation>
    </message>
    <message>
        <source>Is output as 2160p25</source>
        <translation>Wird als 2160p25 ausgegeben</translation>
    </message>
    <message>
        <source>HD SDI:</source>
        <translation>HD-SDI:</translation>
    </message>
    <message>
        <source>Is output as interlaced video</source>
        <translation>Wird als Halbbildvideo (interlaced) ausgegeben</translation>
    </message>
    <message>
        <source>Is output as progressive video</source>
        <translation>Wird als Vollbildvideo (progressive) ausgegeben</translation>
    </message>
    <message>
        <source>Video Format:</source>
        <translation>Videoformat:</translation>
    </message>
    <message>
        <source>SD aspect ratio:</source>
        <translation>SD-Seitenverhältnis:</translation>
    </message>
    <message>
        <source>Is output as 16:9</source>
        <translation>Wird als 16:9 ausgegeben</translation>
    </message>
    <message>
        <source>Is output as 4:3</source>
        <translation>Wird als 4:3 ausgegeben</translation>
    </message>
    <message>
        <source>Audio Source:</source>
        <translation>Audioquelle:</translation>
    </message>
    <message>
        <source>Solo Source:</source>
        <translation>Solo-Quelle:</translation>
    </message>
    <message>
        <source>Screen Layout</source>
        <translation>Bildschirm-Layout</translation>
    </message>
    <message>
        <source>Solo</source>
        <translation>Solo</translation>
    </message>
    <message>
        <source>2 x 2</source>
        <translation>2 x 2</translation>
    </message>
    <message>
        <source>3 x 3</source>
        <translation>3 x 3</translation>
    </message>
    <message>
        <source>4 x 4</source>
        <translation>4 x 4</translation>
    </message>
    <message>
        <source>Views:</source>
        <translation>Ansichten:</translation>
    </message>
    <message>
        <source>Overlay Displays</source>
        <translation>Einblendungen</translation>
    </message>
    <message>
        <source>Turn on borders</source>
        <translation>Rahmen einschalten</translation>
    </message>
    <message>
        <source>Turn on labels</source>
        <translation>Beschriftungen einschalten</translation>
    </message>
    <message>
        <source>Turn on audio meters</source>
        <translation>Audiopegelanzeigen einschalten</translation>
    </message>
    <message>
        <source>Turn on SDI tally</source>
        <translation>SDI-Tally einschalten</translation>
    </message>
</context>
<context>
    <name>ViewSelectionBar</name>
    <message>
        <source>Gallery</source>
        <translation>Galerie</translation>
    </message>
    <message>
        <source>List</source>
        <translation>Liste</translation>
    </message>
    <message>
        <source>One unit at a time</source>
        <translation>Ein Gerät nach dem anderen</translation>
    </message>
    <message>
        <source>All units in a list</source>
        <translation>Alle Geräte in einer Liste</translation>
    </message>
</context>
<context>
    <name>VisibleDevicesWidget</name>
    <message>
        <source>Units</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>Previous unit</source>
        <translation>Vorheriges Gerät</translation>
    </message>
    <message>
        <source>Next unit</source>
        <translation>Nächstes Gerät</translation>
    </message>
    <message>
        <source>Control application</source>
        <translation>Steuerprogramm</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>Jetzt aktualisieren</translation>
    </message>
    <message>
        <source>No Tessary found.</source>
        <translation>Kein Tessary gefunden.</translation>
    </message>
    <message>
        <source>Check that your Tessary is connected properly&lt;br/&gt;or &lt;a href=foo&gt;&lt;font color=%1&gt;Manually enter an IP address&lt;/font&gt;&lt;/a&gt;.</source>
        <translation>Prüfen Sie, ob Ihr Tessary richtig angeschlossen ist,&lt;br/&gt;oder &lt;a href=foo&gt;&lt;font color=%1&gt;geben Sie eine IP-Adresse von Hand ein&lt;/font&gt;&lt;/a&gt;.</translation>
    </message>
    <message>
        <source>Software update available.</source>
        <translation>Softwareaktualisierung verfügbar.</translation>
    </message>
    <message>
        <source>Software is up to date.</source>
        <translation>Die Software ist aktuell.</translation>
    </message>
    <message>
        <source>Set up %1</source>
        <translation>%1 einrichten</translation>
    </message>
</context>
<context>
    <name>VisibleUSBTessary</name>
    <message>
        <source>Connecting, please wait...</source>
        <translation>Verbinden, bitte warten...</translation>
    </message>
    <message>
        <source>Local USB Tessary</source>
        <translation>Lokaler USB-Tessary</translation>
    </message>
</context>
<context>
    <name>WindowHeader</name>
    <message>
        <source>Tessary Setup</source>
        <translation>Tessary Setup</translation>
    </message>
</context>
<context>
    <name>LabelSetFit</name>
    <message>
        <source>1 label for a port this %1 does not have was left out.</source>
        <translation>1 Beschriftung für einen Anschluss, den dieses %1 nicht hat, wurde ausgelassen.</translation>
    </message>
    <message>
        <source>%1 labels for ports this %2 does not have were left out.</source>
        <translation>%1 Beschriftungen für Anschlüsse, die dieses %2 nicht hat, wurden ausgelassen.</translation>
    </message>
    <message>
        <source>1 label for a port this %1 does not have or does not label here was left out.</source>
        <translation>1 Beschriftung für einen Anschluss, den dieses %1 nicht hat oder hier nicht beschriftet, wurde ausgelassen.</translation>
    </message>
    <message>
        <source>%1 labels for ports this %2 does not have or does not label here were left out.</source>
        <translation>%1 Beschriftungen für Anschlüsse, die dieses %2 nicht hat oder hier nicht beschriftet, wurden ausgelassen.</translation>
    </message>
</context>
</TS>
