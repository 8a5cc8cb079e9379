<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>Choices</name>
    <message>
        <source>Stretch</source>
        <translation>Expandir</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Ajustar</translation>
    </message>
    <message>
        <source>Tile</source>
        <translation>Mosaico</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Espejo</translation>
    </message>
    <message>
        <source>Seamless</source>
        <translation>Sin costuras</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predeterminado</translation>
    </message>
    <message>
        <source>Gradient</source>
        <translation>Degradado</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Escalones</translation>
    </message>
    <message>
        <source>Dots</source>
        <translation>Puntos</translation>
    </message>
    <message>
        <source>Wave</source>
        <translation>Onda</translation>
    </message>
    <message>
        <source>RGB Cycle</source>
        <translation>Ciclo RGB</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automático</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Abajo</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Arriba</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Izquierda</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Derecha</translation>
    </message>
    <message>
        <source>Cat</source>
        <translation>Gato</translation>
    </message>
    <message>
        <source>Parrot</source>
        <translation>Loro</translation>
    </message>
    <message>
        <source>Horse</source>
        <translation>Caballo</translation>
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
        <translation>La franja está oculta: no se está ejecutando ningún gestor de composición y, sin uno, la franja no puede ser transparente y taparía el panel. Vuelve a aparecer sola en cuanto se inicie uno (picom, por ejemplo, o la composición activada en la configuración del escritorio).</translation>
    </message>
    <message>
        <source>No panel to dress: this Wayland desktop does not let programs lie over its panel (KDE Plasma, sway and other wlroots desktops do). Choose an X11 session when you log in to see the strip.</source>
        <translation>No hay panel que decorar: este escritorio Wayland no permite que los programas se sitúen sobre su panel (KDE Plasma, sway y otros escritorios wlroots sí lo permiten). Elige una sesión X11 al iniciar sesión para ver la franja.</translation>
    </message>
    <message>
        <source>No panel to dress: Lumistrip found no panel keeping an edge of your screen free (a panel that hides itself keeps none). The strip appears as soon as one does.</source>
        <translation>No hay panel que decorar: Lumistrip no ha encontrado ningún panel que mantenga libre un borde de la pantalla (un panel que se oculta automáticamente no mantiene ninguno libre). La franja aparecerá en cuanto alguno lo haga.</translation>
    </message>
    <message>
        <source>No panel to dress: %1 draws its panels inside the desktop itself, and the strip can lie only over an edge of the screen that one keeps free. None does now (a panel that hides itself keeps none).</source>
        <translation>No hay panel que decorar: %1 dibuja sus paneles dentro del propio escritorio, y la franja solo puede situarse sobre un borde de la pantalla que un panel mantenga libre. Ahora no lo hace ninguno (un panel que se oculta automáticamente no mantiene ninguno libre).</translation>
    </message>
    <message>
        <source>No panel to dress: Lumistrip found no panel along an edge of your screen (one that spans at least half of that edge). The strip appears as soon as one starts.</source>
        <translation>No hay panel que decorar: Lumistrip no ha encontrado ningún panel a lo largo de un borde de la pantalla (uno que ocupe al menos la mitad de ese borde). La franja aparecerá en cuanto se inicie uno.</translation>
    </message>
</context>
<context>
    <name>TrayApp</name>
    <message>
        <source>Enable Overlay</source>
        <translation>Activar superposición</translation>
    </message>
    <message>
        <source>Enable Visualizer</source>
        <translation>Activar visualizador</translation>
    </message>
    <message>
        <source>Enable CPU Pet</source>
        <translation>Activar mascota de CPU</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Salir</translation>
    </message>
</context>
<context>
    <name>lumistrip::SettingsDialog</name>
    <message>
        <source>Pet drawn for a dark panel</source>
        <translation>Mascota para panel oscuro</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Iniciar con la sesión</translation>
    </message>
    <message>
        <source>Force dark taskbar</source>
        <translation>Barra de tareas oscura</translation>
    </message>
    <message>
        <source>Start with Windows</source>
        <translation>Iniciar con Windows</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Welcome to Lumistrip!&lt;/h3&gt;&lt;b&gt;Display Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Choose Background:&lt;/b&gt; Select a GIF or image for your taskbar.&lt;br&gt;&amp;bull; &lt;b&gt;Mode:&lt;/b&gt; Control how the image is displayed (stretch, fit, tile).&lt;br&gt;&amp;bull; &lt;b&gt;Opacity:&lt;/b&gt; Change the transparency of the background (max 90%).&lt;br&gt;&amp;bull; &lt;b&gt;X/Y Offset:&lt;/b&gt; Pan the image left/right and up/down in &apos;Fit&apos; mode.&lt;br&gt;&lt;br&gt;&lt;b&gt;Visualizer Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Enable Visualizer:&lt;/b&gt; Show an audio visualizer that reacts to system sound.&lt;br&gt;&amp;bull; &lt;b&gt;Height/Width/Position:&lt;/b&gt; Customize the size and location of the visualizer.&lt;br&gt;&lt;br&gt;&lt;b&gt;Pet Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Enable Pet:&lt;/b&gt; Show an animated pet in your system tray that reacts to CPU usage.&lt;br&gt;&amp;bull; &lt;b&gt;Pet Tint &amp; Opacity:&lt;/b&gt; Apply a custom color overlay and control its transparency.&lt;br&gt;&lt;br&gt;&lt;b&gt;System Tab:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;%1:&lt;/b&gt; Let the app launch automatically when you log in.</source>
        <translation>&lt;h3&gt;¡Bienvenido a Lumistrip!&lt;/h3&gt;&lt;b&gt;Pestaña Pantalla:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Elegir fondo:&lt;/b&gt; selecciona un GIF o una imagen para la barra de tareas.&lt;br&gt;&amp;bull; &lt;b&gt;Modo:&lt;/b&gt; controla cómo se muestra la imagen (expandir, ajustar, mosaico).&lt;br&gt;&amp;bull; &lt;b&gt;Opacidad:&lt;/b&gt; cambia la transparencia del fondo (máx. 90 %).&lt;br&gt;&amp;bull; &lt;b&gt;Desplazamiento X/Y:&lt;/b&gt; mueve la imagen a izquierda/derecha y arriba/abajo en el modo «Ajustar».&lt;br&gt;&lt;br&gt;&lt;b&gt;Pestaña Visualizador:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Activar visualizador:&lt;/b&gt; muestra un visualizador de audio que reacciona al sonido del sistema.&lt;br&gt;&amp;bull; &lt;b&gt;Alto/Ancho/Posición:&lt;/b&gt; personaliza el tamaño y la ubicación del visualizador.&lt;br&gt;&lt;br&gt;&lt;b&gt;Pestaña Mascota:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;Activar mascota:&lt;/b&gt; muestra en el área de notificación una mascota animada que reacciona al uso de la CPU.&lt;br&gt;&amp;bull; &lt;b&gt;Tinte y opacidad:&lt;/b&gt; aplica una capa de color personalizada y controla su transparencia.&lt;br&gt;&lt;br&gt;&lt;b&gt;Pestaña Sistema:&lt;/b&gt;&lt;br&gt;&amp;bull; &lt;b&gt;%1:&lt;/b&gt; inicia la aplicación automáticamente al iniciar sesión.</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Ninguna</translation>
    </message>
    <message>
        <source>Choose Image or Animation</source>
        <translation>Elegir imagen o animación</translation>
    </message>
    <message>
        <source>Image Files</source>
        <translation>Archivos de imagen</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Pantalla</translation>
    </message>
    <message>
        <source>Visualizer</source>
        <translation>Visualizador</translation>
    </message>
    <message>
        <source>Pet</source>
        <translation>Mascota</translation>
    </message>
    <message>
        <source>System</source>
        <translation>Sistema</translation>
    </message>
    <message>
        <source>MORE</source>
        <translation>MÁS</translation>
    </message>
    <message>
        <source>%1 Settings</source>
        <translation>Configuración de %1</translation>
    </message>
    <message>
        <source>Choose Background</source>
        <translation>Elegir fondo</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modo:</translation>
    </message>
    <message>
        <source>Panel edge:</source>
        <translation>Posición del panel:</translation>
    </message>
    <message>
        <source>Opacity (Max 90%):</source>
        <translation>Opacidad (máx. 90 %):</translation>
    </message>
    <message>
        <source>Background X Offset:</source>
        <translation>Desplazamiento X del fondo:</translation>
    </message>
    <message>
        <source>Background Y Offset:</source>
        <translation>Desplazamiento Y del fondo:</translation>
    </message>
    <message>
        <source>(Offsets are for &apos;Fit&apos; mode only)</source>
        <translation>(Desplazamientos solo en el modo «Ajustar»)</translation>
    </message>
    <message>
        <source>Enable Glass Effect</source>
        <translation>Activar efecto cristal</translation>
    </message>
    <message>
        <source>Visualizer:</source>
        <translation>Visualizador:</translation>
    </message>
    <message>
        <source>Enable Visualizer</source>
        <translation>Activar visualizador</translation>
    </message>
    <message>
        <source>Theme:</source>
        <translation>Tema:</translation>
    </message>
    <message>
        <source>Choose Color</source>
        <translation>Elegir color</translation>
    </message>
    <message>
        <source>Viz Opacity:</source>
        <translation>Opacidad de barras:</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Sensitivity:</source>
        <translation>Sensibilidad:</translation>
    </message>
    <message>
        <source>Position:</source>
        <translation>Posición:</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Ancho:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Alto:</translation>
    </message>
    <message>
        <source>Enable Pet</source>
        <translation>Activar mascota</translation>
    </message>
    <message>
        <source>Open pets folder</source>
        <translation>Abrir carpeta de mascotas</translation>
    </message>
    <message>
        <source>Animal:</source>
        <translation>Animal:</translation>
    </message>
    <message>
        <source>Enable Pet Tint</source>
        <translation>Activar tinte</translation>
    </message>
    <message>
        <source>Choose Pet Tint</source>
        <translation>Elegir tinte</translation>
    </message>
    <message>
        <source>Tint Opacity:</source>
        <translation>Opacidad del tinte:</translation>
    </message>
    <message>
        <source>Enable Overlay</source>
        <translation>Activar superposición</translation>
    </message>
    <message>
        <source>System default</source>
        <translation>Idioma del sistema</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Idioma:</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Visit %1</source>
        <translation>Visitar %1</translation>
    </message>
    <message>
        <source>How to Use Lumistrip</source>
        <translation>Cómo usar Lumistrip</translation>
    </message>
</context>
</TS>
