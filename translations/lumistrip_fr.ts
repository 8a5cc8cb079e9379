<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Choices</name>
    <message>
        <source>Stretch</source>
        <translation>Étirer</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Ajuster</translation>
    </message>
    <message>
        <source>Tile</source>
        <translation>Mosaïque</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Miroir</translation>
    </message>
    <message>
        <source>Seamless</source>
        <translation>Sans raccord</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Par défaut</translation>
    </message>
    <message>
        <source>Gradient</source>
        <translation>Dégradé</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Paliers</translation>
    </message>
    <message>
        <source>Dots</source>
        <translation>Points</translation>
    </message>
    <message>
        <source>Wave</source>
        <translation>Vague</translation>
    </message>
    <message>
        <source>RGB Cycle</source>
        <translation>Cycle RVB</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatique</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>En bas</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>En haut</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>À gauche</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>À droite</translation>
    </message>
    <message>
        <source>Cat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>Parrot</source>
        <translation>Perroquet</translation>
    </message>
    <message>
        <source>Horse</source>
        <translation>Cheval</translation>
    </message>
</context>
<context>
    <name>CpuPetManager</name>
    <message>
        <source>CPU %1 %</source>
        <translation>Processeur : %1 %</translation>
    </message>
</context>
<context>
    <name>StripNotice</name>
    <message>
        <source>The strip is hidden: no compositing manager is running, and without one the strip cannot be see-through and would cover your panel. It comes back by itself when one starts (picom, for example, or compositing switched on in your desktop&apos;s settings).</source>
        <translation>Le bandeau est masqué : aucun gestionnaire de composition n&apos;est en cours d&apos;exécution, et sans lui le bandeau ne peut pas être transparent et recouvrirait votre panneau. Il réapparaît de lui-même dès qu&apos;un gestionnaire démarre (picom, par exemple, ou la composition activée dans les paramètres de votre bureau).</translation>
    </message>
    <message>
        <source>No panel to dress: this Wayland desktop does not let programs lie over its panel (KDE Plasma, sway and other wlroots desktops do). Choose an X11 session when you log in to see the strip.</source>
        <translation>Aucun panneau à habiller : cet environnement Wayland ne permet pas aux programmes de se placer par-dessus son panneau (KDE Plasma, sway et les autres environnements wlroots le permettent). Choisissez une session X11 lors de la connexion pour voir le bandeau.</translation>
    </message>
    <message>
        <source>No panel to dress: Lumistrip found no panel keeping an edge of your screen free (a panel that hides itself keeps none). The strip appears as soon as one does.</source>
        <translation>Aucun panneau à habiller : Lumistrip n&apos;a trouvé aucun panneau qui réserve un bord de votre écran (un panneau qui se masque automatiquement n&apos;en réserve aucun). Le bandeau apparaîtra dès qu&apos;un panneau le fera.</translation>
    </message>
    <message>
        <source>No panel to dress: %1 draws its panels inside the desktop itself, and the strip can lie only over an edge of the screen that one keeps free. None does now (a panel that hides itself keeps none).</source>
        <translation>Aucun panneau à habiller : %1 dessine ses panneaux à l&apos;intérieur même du bureau, et le bandeau ne peut se placer que sur un bord de l&apos;écran qu&apos;un panneau réserve. Aucun ne le fait actuellement (un panneau qui se masque automatiquement n&apos;en réserve aucun).</translation>
    </message>
    <message>
        <source>No panel to dress: Lumistrip found no panel along an edge of your screen (one that spans at least half of that edge). The strip appears as soon as one starts.</source>
        <translation>Aucun panneau à habiller : Lumistrip n&apos;a trouvé aucun panneau le long d&apos;un bord de votre écran (couvrant au moins la moitié de ce bord). Le bandeau apparaîtra dès qu&apos;un panneau démarrera.</translation>
    </message>
</context>
<context>
    <name>TrayApp</name>
    <message>
        <source>Enable Overlay</source>
        <translation>Activer l&apos;overlay</translation>
    </message>
    <message>
        <source>Enable Visualizer</source>
        <translation>Activer le visualiseur</translation>
    </message>
    <message>
        <source>Enable CPU Pet</source>
        <translation>Activer l&apos;animal du processeur</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
</context>
<context>
    <name>lumistrip::SettingsDialog</name>
    <message>
        <source>Pet drawn for a dark panel</source>
        <translation>Animal adapté au panneau sombre</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Lancer à la connexion</translation>
    </message>
    <message>
        <source>Force dark taskbar</source>
        <translation>Barre des tâches sombre</translation>
    </message>
    <message>
        <source>Start with Windows</source>
        <translation>Lancer avec Windows</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Welcome to Lumistrip!&lt;/h3&gt;&lt;b&gt;Display Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Choose Background:&lt;/b&gt; Select a GIF or image for your taskbar.&lt;br&gt;&amp;bull; &lt;b&gt;Mode:&lt;/b&gt; Control how the image is displayed (stretch, fit, tile).&lt;br&gt;&amp;bull; &lt;b&gt;Opacity:&lt;/b&gt; Change the transparency of the background (max 90%).&lt;br&gt;&amp;bull; &lt;b&gt;X/Y Offset:&lt;/b&gt; Pan the image left/right and up/down in &apos;Fit&apos; mode.&lt;br&gt;&lt;br&gt;&lt;b&gt;Visualizer Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Enable Visualizer:&lt;/b&gt; Show an audio visualizer that reacts to system sound.&lt;br&gt;&amp;bull; &lt;b&gt;Height/Width/Position:&lt;/b&gt; Customize the size and location of the visualizer.&lt;br&gt;&lt;br&gt;&lt;b&gt;Pet Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Enable Pet:&lt;/b&gt; Show an animated pet in your system tray that reacts to CPU usage.&lt;br&gt;&amp;bull; &lt;b&gt;Pet Tint &amp; Opacity:&lt;/b&gt; Apply a custom color overlay and control its transparency.&lt;br&gt;&lt;br&gt;&lt;b&gt;System Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;%1:&lt;/b&gt; Let the app launch automatically when you log in.</source>
        <translation>&lt;h3&gt;Bienvenue dans Lumistrip !&lt;/h3&gt;&lt;b&gt;Onglet Affichage :&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Choisir l&apos;arrière-plan :&lt;/b&gt; sélectionne un GIF ou une image pour votre barre des tâches.&lt;br&gt;&amp;bull; &lt;b&gt;Mode :&lt;/b&gt; définit la manière dont l&apos;image est affichée (étirer, ajuster, mosaïque).&lt;br&gt;&amp;bull; &lt;b&gt;Opacité :&lt;/b&gt; modifie la transparence de l&apos;arrière-plan (90 % max.).&lt;br&gt;&amp;bull; &lt;b&gt;Décalage X/Y :&lt;/b&gt; déplace l&apos;image vers la gauche/droite et le haut/bas en mode « Ajuster ».&lt;br&gt;&lt;br&gt;&lt;b&gt;Onglet Visualiseur :&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Activer le visualiseur :&lt;/b&gt; affiche un visualiseur audio qui réagit au son du système.&lt;br&gt;&amp;bull; &lt;b&gt;Hauteur/Largeur/Position :&lt;/b&gt; personnalise la taille et l&apos;emplacement du visualiseur.&lt;br&gt;&lt;br&gt;&lt;b&gt;Onglet Animal :&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Activer l&apos;animal :&lt;/b&gt; affiche dans la zone de notification un animal animé qui réagit à l&apos;utilisation du processeur.&lt;br&gt;&amp;bull; &lt;b&gt;Teinte et opacité :&lt;/b&gt; applique une couleur personnalisée par-dessus l&apos;animal et règle sa transparence.&lt;br&gt;&lt;br&gt;&lt;b&gt;Onglet Système :&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;%1 :&lt;/b&gt; lance l&apos;application automatiquement à l&apos;ouverture de votre session.</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucune</translation>
    </message>
    <message>
        <source>Choose Image or Animation</source>
        <translation>Choisir une image ou une animation</translation>
    </message>
    <message>
        <source>Image Files</source>
        <translation>Fichiers image</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Affichage</translation>
    </message>
    <message>
        <source>Visualizer</source>
        <translation>Visualiseur</translation>
    </message>
    <message>
        <source>Pet</source>
        <translation>Animal</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Système</translation>
    </message>
    <message>
        <source>MORE</source>
        <translation>PLUS</translation>
    </message>
    <message>
        <source>%1 Settings</source>
        <translation>Paramètres de %1</translation>
    </message>
    <message>
        <source>Choose Background</source>
        <translation>Choisir l&apos;arrière-plan</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Mode :</translation>
    </message>
    <message>
        <source>Panel edge:</source>
        <translation>Position du panneau :</translation>
    </message>
    <message>
        <source>Opacity (Max 90%):</source>
        <translation>Opacité (90 % max.) :</translation>
    </message>
    <message>
        <source>Background X Offset:</source>
        <translation>Décalage X du fond :</translation>
    </message>
    <message>
        <source>Background Y Offset:</source>
        <translation>Décalage Y du fond :</translation>
    </message>
    <message>
        <source>(Offsets are for &apos;Fit&apos; mode only)</source>
        <translation>(Décalages en mode « Ajuster » uniquement)</translation>
    </message>
    <message>
        <source>Enable Glass Effect</source>
        <translation>Activer l&apos;effet verre</translation>
    </message>
    <message>
        <source>Visualizer:</source>
        <translation>Visualiseur :</translation>
    </message>
    <message>
        <source>Enable Visualizer</source>
        <translation>Activer le visualiseur</translation>
    </message>
    <message>
        <source>Theme:</source>
        <translation>Thème :</translation>
    </message>
    <message>
        <source>Choose Color</source>
        <translation>Choisir la couleur</translation>
    </message>
    <message>
        <source>Viz Opacity:</source>
        <translation>Opacité des barres :</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Sensitivity:</source>
        <translation>Sensibilité :</translation>
    </message>
    <message>
        <source>Position:</source>
        <translation>Position :</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Largeur :</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Hauteur :</translation>
    </message>
    <message>
        <source>Enable Pet</source>
        <translation>Activer l&apos;animal</translation>
    </message>
    <message>
        <source>Open pets folder</source>
        <translation>Dossier des animaux</translation>
    </message>
    <message>
        <source>Animal:</source>
        <translation>Animal :</translation>
    </message>
    <message>
        <source>Enable Pet Tint</source>
        <translation>Activer la teinte</translation>
    </message>
    <message>
        <source>Choose Pet Tint</source>
        <translation>Choisir la teinte</translation>
    </message>
    <message>
        <source>Tint Opacity:</source>
        <translation>Opacité de la teinte :</translation>
    </message>
    <message>
        <source>Enable Overlay</source>
        <translation>Activer l&apos;overlay</translation>
    </message>
    <message>
        <source>System default</source>
        <translation>Langue du système</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Langue :</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Visit %1</source>
        <translation>Visiter %1</translation>
    </message>
    <message>
        <source>How to Use Lumistrip</source>
        <translation>Comment utiliser Lumistrip</translation>
    </message>
</context>
</TS>
