<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Choices</name>
    <message>
        <source>Stretch</source>
        <translation>Strecken</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Anpassen</translation>
    </message>
    <message>
        <source>Tile</source>
        <translation>Kacheln</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Gespiegelt</translation>
    </message>
    <message>
        <source>Seamless</source>
        <translation>Nahtlos</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Gradient</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Stufen</translation>
    </message>
    <message>
        <source>Dots</source>
        <translation>Punkte</translation>
    </message>
    <message>
        <source>Wave</source>
        <translation>Welle</translation>
    </message>
    <message>
        <source>RGB Cycle</source>
        <translation>RGB-Zyklus</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Unten</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Oben</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Links</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Rechts</translation>
    </message>
    <message>
        <source>Cat</source>
        <translation>Katze</translation>
    </message>
    <message>
        <source>Parrot</source>
        <translation>Papagei</translation>
    </message>
    <message>
        <source>Horse</source>
        <translation>Pferd</translation>
    </message>
</context>
<context>
    <name>CpuPetManager</name>
    <message>
        <source>CPU %1 %</source>
        <translation>CPU %1 %</translation>
    </message>
</context>
<context>
    <name>StripNotice</name>
    <message>
        <source>The strip is hidden: no compositing manager is running, and without one the strip cannot be see-through and would cover your panel. It comes back by itself when one starts (picom, for example, or compositing switched on in your desktop&apos;s settings).</source>
        <translation>Der Streifen ist ausgeblendet: Es läuft kein Compositing-Manager, und ohne ihn kann der Streifen nicht durchsichtig sein und würde Ihre Leiste verdecken. Er erscheint von selbst wieder, sobald einer startet (zum Beispiel picom oder das in den Einstellungen Ihrer Arbeitsumgebung eingeschaltete Compositing).</translation>
    </message>
    <message>
        <source>No panel to dress: this Wayland desktop does not let programs lie over its panel (KDE Plasma, sway and other wlroots desktops do). Choose an X11 session when you log in to see the strip.</source>
        <translation>Keine Leiste zum Überlagern: Diese Wayland-Arbeitsumgebung erlaubt Programmen nicht, über ihrer Leiste zu liegen (KDE Plasma, sway und andere wlroots-Arbeitsumgebungen erlauben es). Wählen Sie bei der Anmeldung eine X11-Sitzung, um den Streifen zu sehen.</translation>
    </message>
    <message>
        <source>No panel to dress: Lumistrip found no panel keeping an edge of your screen free (a panel that hides itself keeps none). The strip appears as soon as one does.</source>
        <translation>Keine Leiste zum Überlagern: Lumistrip hat keine Leiste gefunden, die einen Rand Ihres Bildschirms freihält (eine Leiste, die sich automatisch ausblendet, hält keinen frei). Der Streifen erscheint, sobald eine das tut.</translation>
    </message>
    <message>
        <source>No panel to dress: %1 draws its panels inside the desktop itself, and the strip can lie only over an edge of the screen that one keeps free. None does now (a panel that hides itself keeps none).</source>
        <translation>Keine Leiste zum Überlagern: %1 zeichnet die eigenen Leisten innerhalb der Arbeitsumgebung selbst, und der Streifen kann nur über einem Bildschirmrand liegen, den eine Leiste freihält. Derzeit tut das keine (eine Leiste, die sich automatisch ausblendet, hält keinen frei).</translation>
    </message>
    <message>
        <source>No panel to dress: Lumistrip found no panel along an edge of your screen (one that spans at least half of that edge). The strip appears as soon as one starts.</source>
        <translation>Keine Leiste zum Überlagern: Lumistrip hat an keinem Rand Ihres Bildschirms eine Leiste gefunden (eine, die mindestens die Hälfte dieses Randes einnimmt). Der Streifen erscheint, sobald eine startet.</translation>
    </message>
</context>
<context>
    <name>TrayApp</name>
    <message>
        <source>Enable Overlay</source>
        <translation>Overlay aktivieren</translation>
    </message>
    <message>
        <source>Enable Visualizer</source>
        <translation>Visualizer aktivieren</translation>
    </message>
    <message>
        <source>Enable CPU Pet</source>
        <translation>CPU-Haustier anzeigen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
</context>
<context>
    <name>lumistrip::SettingsDialog</name>
    <message>
        <source>Pet drawn for a dark panel</source>
        <translation>Haustier für dunkle Leiste</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Beim Anmelden starten</translation>
    </message>
    <message>
        <source>Force dark taskbar</source>
        <translation>Taskleiste immer dunkel</translation>
    </message>
    <message>
        <source>Start with Windows</source>
        <translation>Mit Windows starten</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Welcome to Lumistrip!&lt;/h3&gt;&lt;b&gt;Display Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Choose Background:&lt;/b&gt; Select a GIF or image for your taskbar.&lt;br&gt;&amp;bull; &lt;b&gt;Mode:&lt;/b&gt; Control how the image is displayed (stretch, fit, tile).&lt;br&gt;&amp;bull; &lt;b&gt;Opacity:&lt;/b&gt; Change the transparency of the background (max 90%).&lt;br&gt;&amp;bull; &lt;b&gt;X/Y Offset:&lt;/b&gt; Pan the image left/right and up/down in &apos;Fit&apos; mode.&lt;br&gt;&lt;br&gt;&lt;b&gt;Visualizer Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Enable Visualizer:&lt;/b&gt; Show an audio visualizer that reacts to system sound.&lt;br&gt;&amp;bull; &lt;b&gt;Height/Width/Position:&lt;/b&gt; Customize the size and location of the visualizer.&lt;br&gt;&lt;br&gt;&lt;b&gt;Pet Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Enable Pet:&lt;/b&gt; Show an animated pet in your system tray that reacts to CPU usage.&lt;br&gt;&amp;bull; &lt;b&gt;Pet Tint &amp; Opacity:&lt;/b&gt; Apply a custom color overlay and control its transparency.&lt;br&gt;&lt;br&gt;&lt;b&gt;System Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;%1:&lt;/b&gt; Let the app launch automatically when you log in.</source>
        <translation>&lt;h3&gt;Willkommen bei Lumistrip!&lt;/h3&gt;&lt;b&gt;Reiter „Anzeige“:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Hintergrund wählen:&lt;/b&gt; Wählen Sie ein GIF oder Bild für Ihre Taskleiste.&lt;br&gt;&amp;bull; &lt;b&gt;Modus:&lt;/b&gt; Legt fest, wie das Bild dargestellt wird (strecken, anpassen, kacheln).&lt;br&gt;&amp;bull; &lt;b&gt;Deckkraft:&lt;/b&gt; Ändert die Transparenz des Hintergrunds (max. 90 %).&lt;br&gt;&amp;bull; &lt;b&gt;Versatz X/Y:&lt;/b&gt; Verschiebt das Bild im Modus „Anpassen“ nach links/rechts und oben/unten.&lt;br&gt;&lt;br&gt;&lt;b&gt;Reiter „Visualizer“:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Visualizer aktivieren:&lt;/b&gt; Zeigt einen Audio-Visualizer, der auf den Systemklang reagiert.&lt;br&gt;&amp;bull; &lt;b&gt;Höhe/Breite/Position:&lt;/b&gt; Passt Größe und Lage des Visualizers an.&lt;br&gt;&lt;br&gt;&lt;b&gt;Reiter „Haustier“:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Haustier anzeigen:&lt;/b&gt; Zeigt im Infobereich ein animiertes Haustier, das auf die CPU-Auslastung reagiert.&lt;br&gt;&amp;bull; &lt;b&gt;Tönung &amp; Deckkraft:&lt;/b&gt; Legt eine eigene Farbe über das Haustier und steuert ihre Transparenz.&lt;br&gt;&lt;br&gt;&lt;b&gt;Reiter „System“:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;%1:&lt;/b&gt; Startet die App automatisch, wenn Sie sich anmelden.</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Choose Image or Animation</source>
        <translation>Bild oder Animation auswählen</translation>
    </message>
    <message>
        <source>Image Files</source>
        <translation>Bilddateien</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Anzeige</translation>
    </message>
    <message>
        <source>Visualizer</source>
        <translation>Visualizer</translation>
    </message>
    <message>
        <source>Pet</source>
        <translation>Haustier</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>MORE</source>
        <translation>MEHR</translation>
    </message>
    <message>
        <source>%1 Settings</source>
        <translation>%1-Einstellungen</translation>
    </message>
    <message>
        <source>Choose Background</source>
        <translation>Hintergrund wählen</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modus:</translation>
    </message>
    <message>
        <source>Panel edge:</source>
        <translation>Leistenposition:</translation>
    </message>
    <message>
        <source>Opacity (Max 90%):</source>
        <translation>Deckkraft (max. 90 %):</translation>
    </message>
    <message>
        <source>Background X Offset:</source>
        <translation>Hintergrund-Versatz X:</translation>
    </message>
    <message>
        <source>Background Y Offset:</source>
        <translation>Hintergrund-Versatz Y:</translation>
    </message>
    <message>
        <source>(Offsets are for &apos;Fit&apos; mode only)</source>
        <translation>(Versatz nur im Modus „Anpassen“)</translation>
    </message>
    <message>
        <source>Enable Glass Effect</source>
        <translation>Glaseffekt aktivieren</translation>
    </message>
    <message>
        <source>Visualizer:</source>
        <translation>Visualizer:</translation>
    </message>
    <message>
        <source>Enable Visualizer</source>
        <translation>Visualizer aktivieren</translation>
    </message>
    <message>
        <source>Theme:</source>
        <translation>Design:</translation>
    </message>
    <message>
        <source>Choose Color</source>
        <translation>Farbe wählen</translation>
    </message>
    <message>
        <source>Viz Opacity:</source>
        <translation>Balken-Deckkraft:</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Sensitivity:</source>
        <translation>Empfindlichkeit:</translation>
    </message>
    <message>
        <source>Position:</source>
        <translation>Position:</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Breite:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Höhe:</translation>
    </message>
    <message>
        <source>Enable Pet</source>
        <translation>Haustier anzeigen</translation>
    </message>
    <message>
        <source>Open pets folder</source>
        <translation>Haustierordner öffnen</translation>
    </message>
    <message>
        <source>Animal:</source>
        <translation>Tier:</translation>
    </message>
    <message>
        <source>Enable Pet Tint</source>
        <translation>Tönung aktivieren</translation>
    </message>
    <message>
        <source>Choose Pet Tint</source>
        <translation>Tönung wählen</translation>
    </message>
    <message>
        <source>Tint Opacity:</source>
        <translation>Tönungs-Deckkraft:</translation>
    </message>
    <message>
        <source>Enable Overlay</source>
        <translation>Overlay aktivieren</translation>
    </message>
    <message>
        <source>System default</source>
        <translation>Systemstandard</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Sprache:</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Visit %1</source>
        <translation>%1 besuchen</translation>
    </message>
    <message>
        <source>How to Use Lumistrip</source>
        <translation>So benutzen Sie Lumistrip</translation>
    </message>
</context>
</TS>
